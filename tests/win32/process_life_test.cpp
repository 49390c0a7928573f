// The program's life from outside: this executable starts itself as a child
// (test_program.cpp, RunChild) and watches it end in order or fail.
// Children report on stdout; the fatal error box is read and confirmed here
// like a user would.

#include <string>

#include "window_fixture.h"

namespace win32_tests {
namespace {

constexpr DWORD kLimitMs = 20000;  // only guards against a hung child

std::string OwnPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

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

class Child {
public:
    explicit Child(const std::string& mode, const char* workingDirectory = nullptr) {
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
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, workingDirectory,
                                  &startup, &process_) != FALSE;
        CloseHandle(write);
    }
    ~Child() {
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        if (output_ != nullptr) CloseHandle(output_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return started_; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // A visible top-level window of the child with this class (and title).
    HWND WaitForWindow(const char* className, const char* title = nullptr) const {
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

    // The exit code once the child has ended, or STILL_ACTIVE.
    DWORD WaitForExit() const {
        WaitForSingleObject(process_.hProcess, kLimitMs);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    // Everything the child wrote. A child still running by now has hung: it
    // is ended first, since its output ends only with it.
    std::string Output() const {
        if (WaitForExit() == STILL_ACTIVE) TerminateProcess(process_.hProcess, 99);
        std::string all;
        char chunk[512];
        DWORD got = 0;
        while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0) all.append(chunk, got);
        return all;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
    HANDLE output_ = nullptr;
};

std::string DialogItemText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

bool HasIcon(HWND dialog) {
    bool found = false;
    EnumChildWindows(dialog, FindIcon, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(ProcessLifeTest, EachFatalErrorShowsOneBoxAndEndsWithMinusOneWithoutTheExitRoutine) {
    const struct {
        const char* mode;
        const char* text;
        const char* output;  // what the child said before it failed
    } cases[] = {
        {"null-store", "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n", ""},
        {"no-windows", "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n", ""},
        {"unknown-window", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", ""},
        // A build that fails part-way: the edit box refused, or the window, a
        // label or the timer failing after WM_NCCREATE reached the runtime.
        {"refuse-edit", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", ""},
        {"fail-window", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", ""},
        {"fail-label", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", ""},
        {"fail-timer", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", ""},
        {"allocation", "运行时出错!\r\n\r\n错误信息：分配 2147483632 字节内存失败!\r\n", "window up\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Child child(c.mode);
        ASSERT_TRUE(child.started());
        const HWND box = child.WaitForWindow("#32770", "错误");
        ASSERT_NE(box, nullptr) << "no error box; exit code " << child.WaitForExit() << ", output: " << child.Output();
        EXPECT_EQ(Printable(DialogItemText(box, 0xFFFF)), Printable(c.text));
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
        EXPECT_TRUE(HasIcon(box));
        EXPECT_TRUE(child.running()) << "ended before the box was confirmed";

        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        EXPECT_EQ(child.WaitForExit(), 0xFFFFFFFFu);
        EXPECT_EQ(child.Output(), c.output);
    }
}

TEST(ProcessLifeTest, ClosingTheWindowEndsTheLoopThenRunsTheExitRoutineOnceAndExitsWithZero) {
    Child child("orderly");
    ASSERT_TRUE(child.started());
    const HWND window = child.WaitForWindow(runtime::kWindowClass);
    ASSERT_NE(window, nullptr) << "exit code " << child.WaitForExit() << ", output: " << child.Output();
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.WaitForExit(), 0u);
    EXPECT_EQ(child.Output(), "window up\nloop ended\nexit routine\n");
}

// The icons that the window shows are the runtime's, and go with its end.
TEST(ProcessLifeTest, TheWindowShowsTheProgramIconAtBothSizesUntilTheEnd) {
    Child child("icons");
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(), 0u);
    EXPECT_EQ(child.Output(), "window up\nbig 32x32, small 16x16\nexit routine\nafter the end: big none, small none\n");
}

TEST(ProcessLifeTest, RunsInTheExecutablesFolderWhereverItWasStarted) {
    const std::string path = OwnPath();
    const std::string folder = path.substr(0, path.rfind('\\'));
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    ASSERT_NE(Printable(folder), Printable(windows));
    Child child("cwd", windows);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(), 0u);
    EXPECT_EQ(child.Output(), folder + "\n");
}

TEST(ProcessLifeTest, BeforeTheLoopHasRunNoQuitIsPostedAndAnEmptyLoopReturnsAtOnce) {
    Child child("no-window-loop");
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(), 0u);
    EXPECT_EQ(child.Output(), "window up\nno quit\nloop took nothing\n");
}

// In process: once the loop has run, closing the last window ends it.
using MessageLoopTest = MainWindowTest;

TEST_F(MessageLoopTest, EndsOnQuitWithItsCodeAndAfterwardsTheLastWindowPostsTheQuit) {
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 5, 0);
    runtime::RunMessageLoop();
    EXPECT_EQ(runtime::LastQuitCode(), 5);
    EXPECT_TRUE(IsWindow(window_)) << "ending the loop closed the window";

    DestroyWindow(window_);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
}  // namespace win32_tests
