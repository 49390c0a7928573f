// How LoadWindow builds MainWindow, watched from outside: a CBT hook sees
// every creation in order, a call-window hook fires events into the window
// while it is still being built, and the created handler looks at the
// window at the moment it runs.

#include <cctype>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace win32_tests {
namespace {

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string TextOf(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

RECT ClientRectOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The controls in creation order, with what the build must give them.
struct ControlCase {
    const char* name;
    uint32_t unit;
    int id;
    const char* className;
    const char* text;
    RECT rect;  // left, top, right, bottom in the window's client area
    DWORD style;
    DWORD absentStyle;
    DWORD exStyle;
};

constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_CENTER | BS_VCENTER | BS_MULTILINE;
constexpr DWORD kNotAButton = BS_TYPEMASK | WS_BORDER;  // push button, not the default one
constexpr DWORD kEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kNotAnEdit = ES_MULTILINE | ES_NOHIDESEL | ES_READONLY | ES_PASSWORD | ES_CENTER | ES_RIGHT |
                             ES_NUMBER | ES_UPPERCASE | ES_LOWERCASE | WS_BORDER | WS_HSCROLL | WS_VSCROLL;

const ControlCase kControls[] = {
    {"Start", ui::kStartButtonUnit, 100, "BUTTON", "开始(F5)", {8, 96, 64, 120}, kButton, kNotAButton, 0},
    {"Stop", ui::kStopButtonUnit, 110, "BUTTON", "停止(F6)", {104, 96, 160, 120}, kButton, kNotAButton, 0},
    {"DelayBox", ui::kDelayBoxUnit, 120, "EDIT", "", {48, 16, 112, 40}, kEdit, kNotAnEdit, WS_EX_CLIENTEDGE},
    {"DelayLabel", ui::kDelayLabelUnit, 130, "CLICKERLABEL", "延迟：", {8, 16, 40, 40}, kChild, WS_TABSTOP, 0},
    {"UnitLabel", ui::kUnitLabelUnit, 140, "CLICKERLABEL", "毫秒", {120, 16, 152, 40}, kChild, WS_TABSTOP, 0},
    {"Status", ui::kStatusLabelUnit, 150, "CLICKERLABEL", "当前状态：关闭", {40, 48, 128, 64}, kChild, WS_TABSTOP, 0},
    {"Hint", ui::kHintLabelUnit, 160, "CLICKERLABEL", "1秒=1000毫秒", {48, 72, 120, 88}, kChild, WS_TABSTOP, 0},
    {"Timer", ui::kTimerUnit, 170, "CLICKERTIMER", "", {144, 48, 170, 74}, kChild, WS_TABSTOP | WS_VISIBLE, 0},
};

// --- Watching the build ----------------------------------------------------

struct BuildWatch {
    HHOOK cbt = nullptr;
    HHOOK callWndProc = nullptr;
    HWND window = nullptr;
    std::vector<std::string> creations;
    int eventsSentWhileCreating = 0;
    bool timerPoked = false;
} watch;

// Once the last control is about to exist, every other one is there: the
// clicks and the feedback that this sends fall inside the build.
void RaiseEventsInto(HWND window) {
    if (const HWND status = GetDlgItem(window, 150)) {
        SendMessageA(status, runtime::LabelFeedbackMessage, 1, 2);
        ++watch.eventsSentWhileCreating;
    }
    for (const int id : {100, 110}) {
        if (const HWND button = GetDlgItem(window, id)) {
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            ++watch.eventsSentWhileCreating;
        }
    }
}

LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTA& cs = *reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        const std::string cls = ClassOf(hwnd);
        if (cls == "CLICKERWINDOW" && watch.window == nullptr) {
            watch.window = hwnd;
            watch.creations.push_back(cls + " parent=" + (cs.hwndParent == nullptr ? "none" : "some") +
                                      " menu=" + (cs.hMenu == nullptr ? "none" : "some") +
                                      " text=" + (cs.lpszName ? cs.lpszName : ""));
        } else if (watch.window != nullptr && cs.hwndParent == watch.window) {
            watch.creations.push_back(cls + " id=" + std::to_string(reinterpret_cast<INT_PTR>(cs.hMenu)) +
                                      " text=" + (cs.lpszName ? cs.lpszName : ""));
            if (cls == "CLICKERTIMER") RaiseEventsInto(watch.window);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// When the first control is shown, the timer exists too and the build is
// not over yet: a tick sent to it then falls inside the build.
LRESULT CALLBACK PokeTimerWhileShowing(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT& call = *reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call.message == WM_SHOWWINDOW && call.wParam && !watch.timerPoked &&
        watch.window != nullptr && GetParent(call.hwnd) == watch.window) {
        watch.timerPoked = true;
        SendMessageA(GetDlgItem(watch.window, 170), WM_TIMER, runtime::kTimerId, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// What the created handler sees of the window when it runs.
std::vector<std::string> seenWhenCreated;

void LookAtWindowFromCreatedHandler() {
    const HWND window = watch.window;
    seenWhenCreated.push_back(std::string("window ") + (IsWindowVisible(window) ? "visible" : "hidden"));
    for (const ControlCase& c : kControls) {
        const HWND control = GetDlgItem(window, c.id);
        const bool shown = control != nullptr && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
        const char* const state = control == nullptr ? " missing" : shown ? " shown" : " hidden";
        seenWhenCreated.push_back(c.name + std::string(state));
    }
    // Delivery has resumed by now: this one must reach its handler.
    SendMessageA(GetDlgItem(window, 150), runtime::LabelFeedbackMessage, 7, 8);
}

class BuildSequenceTest : public MainWindowTest {
protected:
    void SetUp() override {
        watch = BuildWatch{};
        seenWhenCreated.clear();
        watch.cbt = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
        watch.callWndProc = SetWindowsHookExA(WH_CALLWNDPROC, PokeTimerWhileShowing, nullptr, GetCurrentThreadId());
        ASSERT_NE(watch.cbt, nullptr);
        ASSERT_NE(watch.callWndProc, nullptr);
        onCreated = LookAtWindowFromCreatedHandler;
        MainWindowTest::SetUp();
        Unhook();
    }
    void TearDown() override {
        Unhook();
        MainWindowTest::TearDown();
    }
    static void Unhook() {
        if (watch.cbt != nullptr) UnhookWindowsHookEx(watch.cbt);
        if (watch.callWndProc != nullptr) UnhookWindowsHookEx(watch.callWndProc);
        watch.cbt = watch.callWndProc = nullptr;
    }
};

TEST_F(BuildSequenceTest, CreatesTheWindowThenTheControlsBottomUpWithTheirIds) {
    std::vector<std::string> expected = {"CLICKERWINDOW parent=none menu=none text=鼠标连点器ByPellorin"};
    for (const ControlCase& c : kControls)
        expected.push_back(std::string(c.className) + " id=" + std::to_string(c.id) + " text=" + c.text);
    EXPECT_TRUE(SameSequence(expected, watch.creations));
    EXPECT_EQ(watch.window, window_);
}

TEST_F(BuildSequenceTest, StacksTheControlsInListOrderFromTheTop) {
    std::vector<std::string> stacking;
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        stacking.push_back(std::to_string(GetDlgCtrlID(child)));
    EXPECT_TRUE(SameSequence({"170", "160", "150", "140", "130", "120", "110", "100"}, stacking));
}

TEST_F(BuildSequenceTest, RunsTheCreatedHandlerWithControlsShownInsideAHiddenWindow) {
    EXPECT_TRUE(SameSequence({"window hidden", "Start shown", "Stop shown", "DelayBox shown", "DelayLabel shown",
                              "UnitLabel shown", "Status shown", "Hint shown", "Timer hidden"},
                             seenWhenCreated));
    EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(BuildSequenceTest, DropsEventsRaisedDuringTheBuild) {
    ASSERT_EQ(watch.eventsSentWhileCreating, 3) << "the controls to send to were not there yet";
    ASSERT_TRUE(watch.timerPoked) << "the hook found no control being shown";
    // Only the created event and the feedback sent from inside its handler
    // ran; the clicks, feedback and tick sent while building were dropped.
    EXPECT_TRUE(SameSequence({"created", "feedback 7 8"}, loadLog_));
}

// --- The built window --------------------------------------------------------

TEST_F(MainWindowTest, PlacesEachControlWithItsClassStyleAndVisibility) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        const HWND control = GetDlgItem(window_, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control, Unit(c.unit)) << "LookupHandle finds another window";
        EXPECT_EQ(ClassOf(control), c.className);
        EXPECT_EQ(Describe(ClientRectOf(control)), Describe(c.rect));
        const DWORD style = GetWindowLongA(control, GWL_STYLE);
        EXPECT_EQ(style & c.style, c.style) << std::hex << style;
        EXPECT_EQ(style & c.absentStyle, 0u) << std::hex << style;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)), c.exStyle);
        EXPECT_EQ(TextOf(control), c.text);
        EXPECT_EQ(IsWindowVisible(control) != FALSE, c.unit != ui::kTimerUnit);
        EXPECT_TRUE(IsWindowEnabled(control));
    }
}

TEST_F(MainWindowTest, IsAFixedCentredWindowOfOuterSize177By156) {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - 177) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - 156) / 2;
    RECT rect;
    GetWindowRect(window_, &rect);
    EXPECT_EQ(Describe(rect), Describe({x, y, x + 177, y + 156}));

    const DWORD style = GetWindowLongA(window_, GWL_STYLE);
    const DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    EXPECT_EQ(style & wanted, wanted) << std::hex << style;
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD | WS_POPUP), 0u) << std::hex << style;
    // The system adds the window edge to any captioned window by itself.
    const LONG exStyle = GetWindowLongA(window_, GWL_EXSTYLE);
    EXPECT_EQ(exStyle & ~WS_EX_WINDOWEDGE, 0) << std::hex << exStyle;
    EXPECT_EQ(GetWindow(window_, GW_OWNER), nullptr);
    EXPECT_EQ(GetParent(window_), nullptr);
    EXPECT_EQ(GetMenu(window_), nullptr);
    EXPECT_EQ(TextOf(window_), "鼠标连点器ByPellorin");

    // The window paints its own background: no class brush, no class icon.
    EXPECT_EQ(GetClassLongA(window_, GCL_STYLE), static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    EXPECT_EQ(GetClassLongA(window_, GCL_HBRBACKGROUND), 0u);
    EXPECT_EQ(GetClassLongA(window_, GCL_HICON), 0u);
    // The program's icon, DEFAULT_ICON, at both sizes.
    EXPECT_EQ(IconSize(SendMessageA(window_, WM_GETICON, ICON_BIG, 0)), "32x32");
    EXPECT_EQ(IconSize(SendMessageA(window_, WM_GETICON, ICON_SMALL, 0)), "16x16");
}

TEST_F(MainWindowTest, SetsUpTheSystemControlsFontAndEditLimits) {
    const auto guiFont = reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const uint32_t unit : {ui::kStartButtonUnit, ui::kStopButtonUnit, ui::kDelayBoxUnit}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(SendMessageA(Unit(unit), WM_GETFONT, 0, 0), guiFont);
    }
    const HWND box = Unit(ui::kDelayBoxUnit);
    // A limit of 0 asks for the largest that a one-line box can have.
    EXPECT_EQ(SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    DWORD start = 1, end = 1;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    // Label and timer windows are the runtime's own classes, as plain as the window's.
    for (const uint32_t unit : {ui::kStatusLabelUnit, ui::kTimerUnit}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(GetClassLongA(Unit(unit), GCL_HBRBACKGROUND), 0u);
    }
    EXPECT_EQ(GetClassLongA(Unit(ui::kStatusLabelUnit), GCL_STYLE),
              static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
}

}  // namespace
}  // namespace win32_tests
