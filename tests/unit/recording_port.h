#pragma once
// A fake of the clicker's port that records every call as a line, with the
// runtime's real TimerControl behind the period writes so that the timer
// rules and the controller are proven together.

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clicker/clicker_controller.h"
#include "clicker/clicker_port.h"
#include "runtime/timer_control.h"

namespace testing_support {

using CallLog = std::vector<std::string>;

class RecordingPort final : public clicker::ClickerPort, private runtime::TimerCalls {
public:
    RecordingPort() : timer_(*this) {}
    ~RecordingPort() { EXPECT_TRUE(outstanding_.empty()) << "a delay text was never freed"; }

    // What the delay box holds; empty reads as null, as the real box does.
    std::string delayText;
    // Positions that successive cursor reads return; an empty queue fails.
    std::deque<clicker::ScreenPoint> cursorReads;

    CallLog log;
    int32_t lastPeriodWritten = -1;
    std::string caption = clicker::StatusOffText;

    const runtime::TimerControl& timer() const { return timer_; }

    void WriteStatusCaption(const char* text) override {
        caption = text;
        log.push_back(caption == clicker::StatusOnText    ? "caption on"
                      : caption == clicker::StatusOffText ? "caption off"
                                                          : "caption ?");
    }
    char* ReadDelayText() override {
        log.push_back("read delay");
        if (delayText.empty()) return nullptr;
        char* copy = new char[delayText.size() + 1];
        std::memcpy(copy, delayText.c_str(), delayText.size() + 1);
        outstanding_.insert(copy);
        return copy;
    }
    void FreeText(char* text) override {
        log.push_back("free delay");
        if (outstanding_.erase(text) != 1) {
            ADD_FAILURE() << "freed a text that was not handed out, or freed it twice";
            return;
        }
        delete[] text;
    }
    void WriteTimerPeriod(int32_t period) override {
        lastPeriodWritten = period;
        timer_.WritePeriod(period);
    }
    bool GetCursorPos(clicker::ScreenPoint& point) override {
        log.push_back("GetCursorPos");
        if (cursorReads.empty()) return false;
        point = cursorReads.front();
        cursorReads.pop_front();
        return true;
    }
    void SetCursorPos(int32_t x, int32_t y) override { log.push_back(Line("SetCursorPos", x, y)); }
    void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extraInfo) override {
        log.push_back(Line("mouse_event", flags, dx, dy, data, extraInfo));
    }

private:
    void SetSystemTimer(int32_t period) override { log.push_back(Line("SetTimer", period)); }
    void KillSystemTimer() override { log.push_back("KillTimer"); }

    template <typename... Args>
    static std::string Line(const char* name, Args... args) {
        std::ostringstream out;
        out << name;
        ((out << ' ' << args), ...);
        return out.str();
    }

    runtime::TimerControl timer_;
    std::set<char*> outstanding_;
};

// Compares two call sequences and shows both whole when they differ.
inline ::testing::AssertionResult SameCalls(const CallLog& expected, const CallLog& actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure();
    const size_t rows = std::max(expected.size(), actual.size());
    result << "call sequences differ\n  # expected                 | actual\n";
    for (size_t i = 0; i < rows; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "";
        const std::string a = i < actual.size() ? actual[i] : "";
        result << (e == a ? "    " : "  ! ") << i << ' ' << e << std::string(e.size() < 24 ? 24 - e.size() : 1, ' ')
               << " | " << a << '\n';
    }
    return result;
}

}  // namespace testing_support
