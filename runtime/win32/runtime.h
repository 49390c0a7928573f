#pragma once
// The Win32 side of the GUI runtime (runtime/runtime.h): what Win32 code
// beside it (its facilities, the platform layer, the tests) needs beyond
// the program's view: window handles as HWNDs, the class names and
// identifiers the runtime gives its windows.

#include <windows.h>

#include "runtime/runtime.h"

namespace runtime {

inline HWND ToHwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
inline WindowHandle ToHandle(HWND hwnd) { return reinterpret_cast<WindowHandle>(hwnd); }

// The label's feedback channel: wParam and lParam become the two arguments.
inline constexpr UINT LabelFeedbackMessage = kLabelFeedbackMessage;

// Child-window identifiers: 100 for the first control created, then +10.
inline constexpr int kFirstChildId = 100;
inline constexpr int kChildIdStep = 10;
inline constexpr UINT_PTR kTimerId = 1000;

inline constexpr char kWindowClass[] = "ClickerWindow";
inline constexpr char kLabelClass[] = "ClickerLabel";
inline constexpr char kTimerClass[] = "ClickerTimer";

}  // namespace runtime
