// The window's focus and keyboard rules. Keys are posted to the focused
// control and taken by the runtime's own message loop, which offers them to
// the window before dispatching them.

#include <string>
#include <vector>

#include "window_fixture.h"

namespace win32_tests {
namespace {

const struct {
    uint32_t unit;
    const char* name;
} kFocusable[] = {
    {ui::kStartButtonUnit, "Start"},
    {ui::kStopButtonUnit, "Stop"},
    {ui::kDelayBoxUnit, "DelayBox"},
};

// Waits for the window to be active, since until then the system gives the focus to none of its
// controls.
class FocusTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(PumpUntil([this] { return GetActiveWindow() == window_; })) << "the window was not activated";
    }

    // Names the focused control from kFocusable, "nothing" without focus, or the class of any
    // other focused window, so a failing expectation shows where the focus went.
    static std::string Focused() {
        const HWND focus = GetFocus();
        if (focus == nullptr) return "nothing";
        for (const auto& control : kFocusable)
            if (Unit(control.unit) == focus) return control.name;
        char cls[64] = {};
        GetClassNameA(focus, cls, sizeof cls);
        return std::string("another window (") + cls + ")";
    }

    // One press and release of a key, with Shift held or not, as the
    // keyboard would queue it for the focused control.
    static void Press(UINT key, bool shift = false) {
        // Shift is set in this thread's keyboard state, where key handling reads it, and the old
        // state is put back afterwards.
        BYTE keys[256];
        GetKeyboardState(keys);
        const BYTE shiftWas = keys[VK_SHIFT];
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        const HWND target = GetFocus();
        // The scan code goes in bits 16 to 23 with a repeat count of 1; the key-up also sets bits
        // 30 and 31 (previously down, being released), so its lParam is scan | 1 | 0xC0000000.
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
        PostMessageA(target, WM_KEYDOWN, key, scan | 1);
        PostMessageA(target, WM_KEYUP, key, scan | 1 | 0xC0000000);
        // Both messages are taken while Shift is still in its pressed state; restoring it before
        // this would turn Shift+Tab into Tab.
        RunRuntimeLoopOverQueue();
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shiftWas;
        SetKeyboardState(keys);
    }

    // The returned text is the caller's to release with runtime::Free; the tests take nullptr as
    // an empty box.
    static char* DelayText() { return runtime::ReadTextProperty(Ref(ui::kDelayBoxUnit), runtime::kFirstTypeProperty); }
};

TEST_F(FocusTest, StartsOnTheStartButton) { EXPECT_EQ(Focused(), "Start"); }

// Three presses each way make a full cycle back to Start, and moving the focus must run no
// handler.
TEST_F(FocusTest, TabAndShiftTabCycleThroughStartStopAndTheDelayBox) {
    std::vector<std::string> forward, backward;
    for (int i = 0; i < 3; ++i) {
        Press(VK_TAB);
        forward.push_back(Focused());
    }
    for (int i = 0; i < 3; ++i) {
        Press(VK_TAB, true);
        backward.push_back(Focused());
    }
    EXPECT_TRUE(SameSequence({"Stop", "DelayBox", "Start"}, forward));
    EXPECT_TRUE(SameSequence({"DelayBox", "Stop", "Start"}, backward));
    EXPECT_TRUE(HandlerLog().empty());
}

// Every key on every control: the window stays open and visible, the focus stays put, no handler
// runs and nothing is typed into the box.
TEST_F(FocusTest, EnterEscAndF1DoNothingWhereverTheFocusIs) {
    const struct {
        UINT key;
        const char* name;
    } keys[] = {{VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_F1, "F1"}};
    for (const auto& control : kFocusable) {
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(key.name) + " on " + control.name);
            SetFocus(Unit(control.unit));
            HandlerLog().clear();
            Press(key.key);
            ASSERT_TRUE(IsWindow(window_)) << "the window closed";
            EXPECT_TRUE(IsWindowVisible(window_));
            EXPECT_EQ(Focused(), control.name);
            EXPECT_TRUE(SameSequence({}, HandlerLog()));
            EXPECT_EQ(DelayText(), nullptr) << "the key was typed into the box";
        }
    }
}

// Space runs only the focused button's handler and leaves the focus on it.
TEST_F(FocusTest, SpaceClicksTheFocusedButton) {
    const struct {
        uint32_t unit;
        const char* handler;
    } buttons[] = {{ui::kStartButtonUnit, "start"}, {ui::kStopButtonUnit, "stop"}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.handler);
        SetFocus(Unit(button.unit));
        HandlerLog().clear();
        Press(VK_SPACE);
        EXPECT_TRUE(SameSequence({button.handler}, HandlerLog()));
        EXPECT_EQ(GetFocus(), Unit(button.unit));
    }
}

// Two Tabs from Start reach the delay box.
TEST_F(FocusTest, KeysTypedIntoTheDelayBoxBecomeItsText) {
    Press(VK_TAB);
    Press(VK_TAB);
    ASSERT_EQ(Focused(), "DelayBox");
    for (const UINT digit : {'1', '0', '0'}) Press(digit);
    char* const text = DelayText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "100");
    runtime::Free(text);
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Another top-level window of this thread, as another program would be.
HWND OpenOtherWindow() {
    // The class is registered once per process; if that fails every call returns nullptr, and the
    // test asserts on it.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Win32TestsOtherWindow";
        return RegisterClassA(&wc) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExA(0, "Win32TestsOtherWindow", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// DelayBox and Stop, not Start: Start has the focus at activation anyway, so it would pass even if
// nothing were given back.
TEST_F(FocusTest, GivesTheFocusBackToTheControlThatHadItWhenActivatedAgain) {
    for (const auto& control : {kFocusable[2], kFocusable[1]}) {
        SCOPED_TRACE(control.name);
        SetFocus(Unit(control.unit));
        const HWND other = OpenOtherWindow();
        ASSERT_NE(other, nullptr);
        SetForegroundWindow(other);
        EXPECT_TRUE(PumpUntil([other] { return GetActiveWindow() == other; }));
        // The focus has left the main window altogether, so what comes back on reactivation is
        // restored, not kept.
        EXPECT_EQ(GetFocus(), other);
        SetForegroundWindow(window_);
        EXPECT_TRUE(PumpUntil([this] { return GetActiveWindow() == window_; }));
        EXPECT_EQ(Focused(), control.name);
        DestroyWindow(other);
    }
}

}  // namespace
}  // namespace win32_tests
