#pragma once
// The routines that MainWindow's event bindings name, and the program as
// the runtime is handed it: MainWindow's description with these routines.

#include "runtime/stored_program.h"

namespace ui {

const runtime::StoredProgram& MainWindowProgram();

// The created event of MainWindow, before the window is first shown.
void OnWindowCreated();

}  // namespace ui
