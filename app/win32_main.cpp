// The application framework around ProgramEntry: the error mode, then the
// program's whole life, then the runtime's orderly end. The exit code is the
// one that the last WM_QUIT carried.

#include <windows.h>

#include "app/program_entry.h"
#include "runtime/runtime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // No critical-error or missing-file boxes on the program's behalf.
    const UINT previous = SetErrorMode(0);
    SetErrorMode(previous | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    app::ProgramEntry();
    runtime::EndProgram();
    return runtime::LastQuitCode();
}
