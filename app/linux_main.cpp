// The Linux edition's entry: the program's whole life, then the runtime's
// orderly end. The exit code is the one the loop ended with: 0 when the
// window was closed, 128 and the signal's number after SIGINT, SIGTERM or
// SIGHUP. The command line is ignored.

#include <glib.h>

#include "app/program_entry.h"
#include "runtime/runtime.h"

int main() {
    // GTK writes the program's name into both halves of every window's
    // WM_CLASS, and a desktop finds the installed entry of a running window
    // by it (the entry's StartupWMClass and file name are this id). Without
    // it WM_CLASS is empty, and no desktop can tell which entry the window
    // belongs to.
    g_set_prgname(CLICKER_APP_ID);
    app::ProgramEntry();
    runtime::EndProgram();
    return runtime::LastQuitCode();
}
