#pragma once
// The program that the Win32 runtime tests link in: MainWindow's real
// description, bound to handlers that only record what ran, and a switch for
// what the store holds, so that a child process can provoke the fatal paths.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace win32_tests {

// Every handler call, in order: "created", "tick", "start", "stop",
// "feedback <first> <second>".
std::vector<std::string>& HandlerLog();

// Runs inside the created handler, after it has logged, when set.
extern std::function<void()> onCreated;

enum class StoreMode {
    kMainWindow,  // MainWindow with the recording handlers
    kNull,        // no store at all
    kNoWindows,   // a store that holds no window
};
void SetStoreMode(StoreMode mode);

// A child mode of the test executable (--child <mode>): returns the process
// exit code, or does not return at all on the fatal paths.
int RunChild(const char* mode);

}  // namespace win32_tests
