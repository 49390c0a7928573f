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

// Runs inside every handler, after it has logged, with its entry, when set.
extern std::function<void(const std::string&)> onHandler;

const runtime::StoredProgram& TestProgram();

// A child mode of the test executable (--child <mode>): returns the process
// exit code, or does not return at all on the fatal paths.
int RunChild(const char* mode);

// A line of a child's output, written straight to the handle: the fatal
// paths end the process with ExitProcess, which would drop anything still
// in a stdio buffer.
void Say(const std::string& line);

// Child modes with MainWindow up, in files of their own: each returns
// false for a mode that is not its own.
bool RunReentryChild(const std::string& mode, int& exitCode);
bool RunExhaustionChild(const std::string& mode, int& exitCode);

}  // namespace win32_tests
