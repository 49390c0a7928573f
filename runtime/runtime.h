#pragma once
// The GUI runtime as a program sees it, on any platform: it builds windows
// from the descriptions the program hands it, raises their events into the
// program's handlers, reads and writes control properties, runs the one
// event loop, reports fatal errors, and offers its skin and global hotkeys.
// Each platform's side (runtime/win32/, runtime/gtk/) implements these.

#include <cstddef>
#include <cstdint>

#include "runtime/heap.h"
#include "runtime/stored_program.h"
#include "runtime/window_description.h"

namespace runtime {

// A control by its window's identifier and its unit identifier.
struct ControlRef {
    uint32_t window = 0;
    uint32_t unit = 0;
};

// Start-up and shutdown. InitRuntime must be the first call; a null program,
// or one without windows, is the fatal "descriptions unreadable" error. The
// program must outlive the runtime's use of it, up to EndProgram.
void InitRuntime(const StoredProgram* program);
void SetExitRoutine(void (*routine)());
void LoadWindow(uint32_t windowId);
void RunMessageLoop();
// The code the loop ended with: the process's exit code.
int LastQuitCode();
void EndProgram();
// Shows the one fatal error box and ends the process with -1, without the
// exit routine. While the box is up the program's windows go on working
// (a running clicker goes on clicking); a second fatal error meanwhile
// ends the process at once.
[[noreturn]] void FatalRuntimeError(const char* message, int32_t code);

// Control access. Text reads hand out a copy (free it with Free), or null
// for an empty text.
WindowHandle LookupHandle(ControlRef control);
void WriteTextProperty(ControlRef control, int32_t number, const char* text);
char* ReadTextProperty(ControlRef control, int32_t number);
void WriteIntProperty(ControlRef control, int32_t number, int32_t value);
int32_t ReadIntProperty(ControlRef control, int32_t number);

// The control skin. Styles 1, 2 and 3 switch it on (off first, so nothing
// is taken over twice) and give 1. Any other value switches it off and
// gives 0 when it was not on, or else what removing it gave.
int32_t SetSkinStyle(int32_t style);

// Registers the key (a Windows virtual-key code) with the modifier code (0
// none, 1 Ctrl, 2 Shift, 4 Alt and their sums up to 6) system-wide for the
// window, and makes the label the one told of each press through its
// feedback event. The identifier on success, 0 on failure.
int32_t RegisterGlobalHotkey(WindowHandle window, WindowHandle label, int32_t modifierCode, int32_t keyCode);

// The x87 unit to its reset state, control word 0x037F, where there is one.
void ResetFloatingPoint();

}  // namespace runtime
