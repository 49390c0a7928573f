#pragma once
// MainWindow built by the runtime in this process, one per test, and the
// helpers that the Win32 runtime tests share: message pumping with generous
// time limits, sequence comparison with a full diff, printable GBK.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/win32/runtime.h"
#include "test_program.h"
#include "ui/main_window_description.h"

namespace win32_tests {

// Dispatches this thread's messages until the condition holds or the limit
// passes; returns the condition. The limit only guards against a hang.
bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs = 10000);

// Dispatches this thread's messages for a while: gives something that must
// not happen the chance to happen.
void PumpFor(DWORD ms);

// Removes every queued message without dispatching it, WM_QUIT included.
void DrainQueue();

// Runs the runtime's own message loop until no posted message is left.
void RunRuntimeLoopOverQueue();

// "WxH" of an icon's image, or "none" when the handle is no icon.
std::string IconSize(LRESULT icon);

// Non-ASCII bytes as \xNN, so that GBK texts print legibly in any console.
std::string Printable(const std::string& bytes);

// Expected and actual sequences side by side, marking the lines that differ.
testing::AssertionResult SameSequence(const std::vector<std::string>& expected,
                                      const std::vector<std::string>& actual);

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static HWND Unit(uint32_t unit) { return runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, unit})); }
    static runtime::ControlRef Ref(uint32_t unit) { return {ui::kMainWindowId, unit}; }

    HWND window_ = nullptr;
    std::vector<std::string> loadLog_;  // the handlers that ran inside LoadWindow
};

}  // namespace win32_tests
