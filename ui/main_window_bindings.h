#pragma once
// The routines that MainWindow's event bindings name.

#include <span>

#include "runtime/runtime.h"

namespace ui {

std::span<const runtime::HandlerEntry> MainWindowHandlers();

// The created event of MainWindow, before the window is first shown.
void OnWindowCreated();

}  // namespace ui
