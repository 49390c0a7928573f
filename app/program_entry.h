#pragma once

namespace app {

// The program's life: runtime up, MainWindow built and shown, the message
// loop until the window is closed. Always returns 0.
int ProgramEntry();
void ProgramInit();
void ProgramExit();

}  // namespace app
