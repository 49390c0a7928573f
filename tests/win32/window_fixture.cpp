#include "window_fixture.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace win32_tests {

namespace {

void DispatchPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;  // the tests' own loop never ends on it
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        DispatchPending();
        if (condition()) return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= limitMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(limitMs - spent, 20), QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

void DrainQueue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void RunRuntimeLoopOverQueue() {
    // The quit that PostQuitMessage asks for comes only once no posted
    // message is left, so it also waits for the characters that the loop's
    // TranslateMessage posts while it works.
    PostQuitMessage(0);
    runtime::RunMessageLoop();
}

std::string IconSize(LRESULT icon) {
    ICONINFO info{};
    if (icon == 0 || !GetIconInfo(reinterpret_cast<HICON>(icon), &info)) return "none";
    BITMAP bitmap{};
    GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return std::to_string(bitmap.bmWidth) + "x" + std::to_string(bitmap.bmHeight);
}

std::string Printable(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

testing::AssertionResult SameSequence(const std::vector<std::string>& expected,
                                      const std::vector<std::string>& actual) {
    if (expected == actual) return testing::AssertionSuccess();
    std::ostringstream diff;
    diff << "sequences differ (expected | actual):\n";
    const size_t rows = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < rows; ++i) {
        const std::string e = i < expected.size() ? Printable(expected[i]) : "-";
        const std::string a = i < actual.size() ? Printable(actual[i]) : "-";
        diff << (i < expected.size() && i < actual.size() && expected[i] == actual[i] ? "    " : "  * ") << e
             << " | " << a << "\n";
    }
    return testing::AssertionFailure() << diff.str();
}

void MainWindowTest::SetUp() {
    DrainQueue();
    HandlerLog().clear();
    runtime::LoadWindow(ui::kMainWindowId);
    window_ = Unit(ui::kWindowUnit);
    ASSERT_NE(window_, nullptr);
    loadLog_ = HandlerLog();
    PumpFor(0);
    HandlerLog().clear();
}

void MainWindowTest::TearDown() {
    onCreated = nullptr;
    onHandler = nullptr;
    if (IsWindow(window_)) DestroyWindow(window_);
    DrainQueue();
    HandlerLog().clear();
}

}  // namespace win32_tests
