#pragma once
// MainWindow: the delay box with its labels, the status line, the hint, the
// Start and Stop buttons and the invisible clicking timer.

#include <cstdint>

#include "runtime/window_description.h"

namespace ui {

inline constexpr uint32_t kMainWindowId = 0x52010001;  // 1375797249

// Unit identifiers within MainWindow.
inline constexpr uint32_t kWindowUnit = 0x06010000;
inline constexpr uint32_t kTimerUnit = 0x16011AB5;        // 时钟1
inline constexpr uint32_t kHintLabelUnit = 0x16011A03;    // 标签3
inline constexpr uint32_t kStatusLabelUnit = 0x16011A01;  // 状态
inline constexpr uint32_t kUnitLabelUnit = 0x1601000E;    // 标签2
inline constexpr uint32_t kDelayLabelUnit = 0x1601000C;   // 标签1
inline constexpr uint32_t kDelayBoxUnit = 0x1601000B;     // 编辑框1
inline constexpr uint32_t kStopButtonUnit = 0x16010003;   // 停止
inline constexpr uint32_t kStartButtonUnit = 0x16010002;  // 开始

// The program's handlers, as MainWindow's event bindings name them.
enum MainWindowHandler : runtime::HandlerId {
    kOnWindowCreated = 1,
    kClickTick,
    kOnHotkeyFeedback,
    kStopClicking,
    kStartClicking,
};

extern const runtime::WindowDescription kMainWindow;

}  // namespace ui
