// The Linux edition's entry: the program's whole life, then the runtime's
// orderly end. The exit code is the one the loop ended with: 0 when the
// window was closed, 128 and the signal's number after SIGINT, SIGTERM or
// SIGHUP. The command line is ignored.

#include "app/program_entry.h"
#include "runtime/runtime.h"

int main() {
    app::ProgramEntry();
    runtime::EndProgram();
    return runtime::LastQuitCode();
}
