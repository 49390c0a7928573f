#pragma once
// The program that the Win32 runtime tests hand the runtime: MainWindow's
// real description, bound to handlers that only record what ran. Child
// modes of the test executable provoke the fatal paths.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/stored_program.h"

namespace win32_tests {

// Every handler call, in order: "created", "tick", "start", "stop",
// "feedback <first> <second>".
std::vector<std::string>& HandlerLog();

// Runs inside the created handler, after it has logged, when set.
extern std::function<void()> onCreated;

const runtime::StoredProgram& TestProgram();

// A child mode of the test executable (--child <mode>): returns the process
// exit code, or does not return at all on the fatal paths.
int RunChild(const char* mode);

}  // namespace win32_tests
