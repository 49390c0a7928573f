// The program's life from outside: this executable starts itself as a child
// (test_program.cpp, RunChild) and watches it end in order or fail.
// Children report on stdout; the fatal error box is read and confirmed here
// like a user would.

#include <string>

#include "child_process.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {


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
