#pragma once
// This test executable started again as a child ("--child <mode>", see
// test_program.cpp), with its output on a pipe: the runtime's process-wide
// state (its end, its fatal errors, the hotkey service) gets a fresh
// process each time.

#include <windows.h>

#include <string>

namespace win32_tests {

std::string OwnPath();

class Child {
public:
    explicit Child(const std::string& mode, const char* workingDirectory = nullptr);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return started_; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // A visible top-level window of the child with this class (and title).
    HWND WaitForWindow(const char* className, const char* title = nullptr) const;

    // The exit code once the child has ended, or STILL_ACTIVE.
    DWORD WaitForExit() const;

    // Everything the child wrote. A child still running by now has hung: it
    // is ended first, since its output ends only with it.
    std::string Output() const;

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
    HANDLE output_ = nullptr;
};

}  // namespace win32_tests
