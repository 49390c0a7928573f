#include "child_process.h"

#include "window_fixture.h"

namespace win32_tests {
namespace {

constexpr DWORD kLimitMs = 20000;  // only guards against a hung child

struct WindowSearch {
    DWORD pid;
    const char* className;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[64] = {}, text[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    if (pid != search.pid || !IsWindowVisible(hwnd) || std::string(cls) != search.className ||
        (search.title != nullptr && std::string(text) != search.title))
        return TRUE;
    search.found = hwnd;
    return FALSE;
}

}  // namespace

std::string OwnPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

Child::Child(const std::string& mode, const char* workingDirectory) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&output_, &write, &inherit, 0)) return;
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    std::string command = "\"" + OwnPath() + "\" --child " + mode;
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, workingDirectory, &startup,
                              &process_) != FALSE;
    CloseHandle(write);
}

Child::~Child() {
    if (started_) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    if (output_ != nullptr) CloseHandle(output_);
}

HWND Child::WaitForWindow(const char* className, const char* title) const {
    WindowSearch search{process_.dwProcessId, className, title, nullptr};
    PumpUntil(
        [&] {
            if (!running()) return true;  // gone: stop looking
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        kLimitMs);
    return search.found;
}

DWORD Child::WaitForExit() const {
    WaitForSingleObject(process_.hProcess, kLimitMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

std::string Child::Output() const {
    if (WaitForExit() == STILL_ACTIVE) TerminateProcess(process_.hProcess, 99);
    std::string all;
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0) all.append(chunk, got);
    return all;
}

}  // namespace win32_tests
