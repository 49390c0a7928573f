#pragma once
// The GUI runtime: builds windows from the descriptions a program hands it,
// raises their events into the program's handlers, reads and writes control
// properties, runs the one message loop and reports fatal errors.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "runtime/stored_program.h"
#include "runtime/win32/heap.h"
#include "runtime/window_description.h"

namespace runtime {

// A control by its window's identifier and its unit identifier.
struct ControlRef {
    uint32_t window = 0;
    uint32_t unit = 0;
};

// The label's feedback channel: wParam and lParam become the two arguments.
inline constexpr UINT LabelFeedbackMessage = kLabelFeedbackMessage;

// Child-window identifiers: 100 for the first control created, then +10.
inline constexpr int kFirstChildId = 100;
inline constexpr int kChildIdStep = 10;
inline constexpr UINT_PTR kTimerId = 1000;

inline constexpr char kWindowClass[] = "ClickerWindow";
inline constexpr char kLabelClass[] = "ClickerLabel";
inline constexpr char kTimerClass[] = "ClickerTimer";

// Start-up and shutdown. InitRuntime must be the first call; a null program,
// or one without windows, is the fatal "descriptions unreadable" error. The
// program must outlive the runtime's use of it, up to EndProgram.
void InitRuntime(const StoredProgram* program);
void SetExitRoutine(void (*routine)());
void LoadWindow(uint32_t windowId);
void RunMessageLoop();
// The wParam of the WM_QUIT that ended the loop: the process's exit code.
int LastQuitCode();
void EndProgram();
[[noreturn]] void FatalRuntimeError(const char* message, int32_t code);

// Control access. Text reads hand out a copy (free it with Free), or null
// for an empty text.
HWND LookupHandle(ControlRef control);
void WriteTextProperty(ControlRef control, int32_t number, const char* text);
char* ReadTextProperty(ControlRef control, int32_t number);
void WriteIntProperty(ControlRef control, int32_t number, int32_t value);
int32_t ReadIntProperty(ControlRef control, int32_t number);

// The x87 unit to its reset state: control word 0x037F.
void ResetFloatingPoint();

}  // namespace runtime
