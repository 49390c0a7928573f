#include "app/program_entry.h"

#include "runtime/runtime.h"
#include "ui/main_window_bindings.h"
#include "ui/main_window_description.h"

namespace app {

void ProgramInit() {}
void ProgramExit() {}

int ProgramEntry() {
    runtime::InitRuntime(&ui::MainWindowProgram());
    runtime::ResetFloatingPoint();
    ProgramInit();
    runtime::SetExitRoutine(ProgramExit);
    runtime::LoadWindow(ui::kMainWindowId);
    runtime::RunMessageLoop();
    return 0;
}

}  // namespace app
