// What the skin passes on: a logging procedure stands behind it as the
// control's own, and records what reaches it, in order, as Wine's user32
// message tests do. The same table must hold with the skin off (the logger
// in front) and on; only the paint messages may stop at the skin, and only
// for a kind it paints whole: a push button, not an edit box.

#include <string>
#include <vector>

#include "canvas.h"
#include "runtime/win32/control_skin.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

// Checks which messages the control skin passes through to a control's previous procedure. SetUp
// makes a push button and an edit box on the main window and subclasses both with LogWhatArrives,
// which appends a readable name for each recognised message to arrived and forwards the message to
// the saved procedure. The test runs the same table of steps first with the skin off and then with
// it on, so that the skin's procedure sits in front of the logger, and compares the log with the
// expected order each time. Only the push button's paint messages are expected to stop at the
// skin.
struct Logged {
    HWND hwnd = nullptr;
    WNDPROC own = nullptr;
};
// These are shared with the window procedure, which has no other way to reach the test's state.
// Each SetUp creates both controls anew.
Logged button, edit;
// LogWhatArrives appends to this and the test clears it before each pass. Step markers go in
// between, so a mismatch shows which step it came from.
std::vector<std::string> arrived;
// The skin reads a caption with WM_GETTEXT to paint it; only the test's own
// request, into this buffer, is recorded.
char textAsked[64];

// Returns an empty string for any message not worth recording, and LogWhatArrives skips those; for
// example WM_ENABLE with wParam 0 becomes "WM_ENABLE 0". Key messages are kept only for the space
// bar, and WM_GETTEXT only when it fills textAsked.
std::string Detail(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ENABLE: return "WM_ENABLE " + std::to_string(wParam);
        case WM_SETTEXT: return std::string("WM_SETTEXT ") + reinterpret_cast<const char*>(lParam);
        case WM_GETTEXT: return reinterpret_cast<char*>(lParam) == textAsked ? "WM_GETTEXT" : "";
        case BM_SETSTATE: return "BM_SETSTATE " + std::to_string(wParam);
        case BM_SETCHECK: return "BM_SETCHECK " + std::to_string(wParam);
        case WM_SETFOCUS: return "WM_SETFOCUS";
        case WM_KILLFOCUS: return "WM_KILLFOCUS";
        case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP: return "WM_LBUTTONUP";
        case WM_KEYDOWN: return wParam == VK_SPACE ? "WM_KEYDOWN space" : "";
        case WM_KEYUP: return wParam == VK_SPACE ? "WM_KEYUP space" : "";
        case WM_CAPTURECHANGED: return "WM_CAPTURECHANGED";
        case WM_PAINT: return "WM_PAINT";
        case WM_PRINTCLIENT: return "WM_PRINTCLIENT";
        case WM_ERASEBKGND: return "WM_ERASEBKGND";
        default: return "";
    }
}

LRESULT CALLBACK LogWhatArrives(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Any window that is not the button is taken for the edit box, since only these two are
    // subclassed with this procedure.
    const Logged& who = hwnd == button.hwnd ? button : edit;
    if (const std::string detail = Detail(message, wParam, lParam); !detail.empty())
        arrived.push_back((hwnd == button.hwnd ? "button " : "edit ") + detail);
    // Forwards through CallWindowProcA to the procedure saved in SetUp, so each control still
    // behaves as its class does.
    return CallWindowProcA(who.own, hwnd, message, wParam, lParam);
}

WNDPROC ProcedureOf(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd, GWL_WNDPROC)); }

class SkinMessagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const HINSTANCE instance = GetModuleHandleA(nullptr);
        button.hwnd = CreateWindowExA(0, "BUTTON", "push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 5, 60, 22,
                                      window_, nullptr, instance, nullptr);
        edit.hwnd = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 150, 30, 60,
                                    22, window_, nullptr, instance, nullptr);
        ASSERT_NE(button.hwnd, nullptr);
        ASSERT_NE(edit.hwnd, nullptr);
        // The logger replaces each control's procedure before the skin is switched on, so the skin
        // later subclasses in front of it.
        for (Logged* logged : {&button, &edit})
            logged->own = reinterpret_cast<WNDPROC>(
                SetWindowLongA(logged->hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(LogWhatArrives)));
    }
    void TearDown() override {
        // Switching the skin off first takes its procedure out of both controls before they are
        // destroyed.
        runtime::SetSkinStyle(0);
        DestroyWindow(button.hwnd);
        DestroyWindow(edit.hwnd);
        MainWindowTest::TearDown();
    }
};

struct Step {
    const char* name;
    void (*act)();
    std::vector<std::string> arrives;
};

void Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { SendMessageA(hwnd, message, wParam, lParam); }

HWND Start() { return runtime::ToHwnd(runtime::LookupHandle({ui::kMainWindowId, ui::kStartButtonUnit})); }

// Each step lists its expected entries in arrival order, and the same list must hold with the skin
// off and on.
const Step kSteps[] = {
    {"disable, enable",
     [] {
         for (const HWND hwnd : {button.hwnd, edit.hwnd}) {
             EnableWindow(hwnd, FALSE);
             EnableWindow(hwnd, TRUE);
         }
     },
     {"button WM_ENABLE 0", "button WM_ENABLE 1", "edit WM_ENABLE 0", "edit WM_ENABLE 1"}},
    {"set and get the text",
     [] {
         for (const HWND hwnd : {button.hwnd, edit.hwnd}) {
             SetWindowTextA(hwnd, "new");
             Send(hwnd, WM_GETTEXT, sizeof textAsked, reinterpret_cast<LPARAM>(textAsked));
         }
     },
     {"button WM_SETTEXT new", "button WM_GETTEXT", "edit WM_SETTEXT new", "edit WM_GETTEXT"}},
    {"pushed state and check",
     [] {
         Send(button.hwnd, BM_SETSTATE, TRUE);
         Send(button.hwnd, BM_SETSTATE, FALSE);
         Send(button.hwnd, BM_SETCHECK, BST_CHECKED);
     },
     {"button BM_SETSTATE 1", "button BM_SETSTATE 0", "button BM_SETCHECK 1"}},
    {"focus in and out",
     [] {
         SetFocus(button.hwnd);
         SetFocus(edit.hwnd);
         // Moving the focus to the Start button, which is not logged, gives the edit box its
         // WM_KILLFOCUS.
         SetFocus(Start());
     },
     {"button WM_SETFOCUS", "button WM_KILLFOCUS", "edit WM_SETFOCUS", "edit WM_KILLFOCUS"}},
    {"mouse press and release",
     [] {
         // The button's own handling of the press sends WM_SETFOCUS and BM_SETSTATE to itself, so
         // these show in the log too. The release clears the state and then gives up the mouse
         // capture.
         Send(button.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
         Send(button.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
     },
     {"button WM_LBUTTONDOWN", "button WM_SETFOCUS", "button BM_SETSTATE 1", "button WM_LBUTTONUP",
      "button BM_SETSTATE 0", "button WM_CAPTURECHANGED"}},
    {"space down and up",
     [] {
         Send(button.hwnd, WM_KEYDOWN, VK_SPACE, 1);
         // 0xC0000001 sets the previous-key-state and transition bits with a repeat count of 1, as
         // a real key release carries.
         Send(button.hwnd, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
     },
     {"button WM_KEYDOWN space", "button BM_SETSTATE 1", "button WM_KEYUP space", "button BM_SETSTATE 0",
      "button WM_CAPTURECHANGED"}},
    {"capture taken away",
     [] {
         SetCapture(button.hwnd);
         // The edit box taking the capture sends WM_CAPTURECHANGED to the button, and
         // ReleaseCapture then sends it to the edit box.
         SetCapture(edit.hwnd);
         ReleaseCapture();
     },
     {"button WM_CAPTURECHANGED", "edit WM_CAPTURECHANGED"}},
};

// Both controls' client areas are valid first, so that a paint erases
// nothing of its own accord.
void SendPaintMessages() {
    // One 60 by 22 canvas, the size of both controls, serves as the DC for WM_PRINTCLIENT and
    // WM_ERASEBKGND.
    Canvas canvas(60, 22);
    for (const HWND hwnd : {button.hwnd, edit.hwnd}) {
        ValidateRect(hwnd, nullptr);
        Send(hwnd, WM_PAINT);
        Send(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()));
    }
}

TEST_F(SkinMessagesTest, PassesOnEveryMessageItDoesNotPaintItself) {
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skin on" : "skin off");
        if (skinned) {
            // SetSkinStyle returns 1 here, and the skin must then have replaced the procedures of
            // both test controls, not only those of MainWindow's own controls.
            ASSERT_EQ(runtime::SetSkinStyle(1), 1);
            ASSERT_EQ(ProcedureOf(button.hwnd), runtime::SkinWindowProc);
            ASSERT_EQ(ProcedureOf(edit.hwnd), runtime::SkinWindowProc);
        }
        // Starts each pass with the focus outside both controls, so the focus step's first
        // WM_SETFOCUS is a real change.
        SetFocus(Start());
        std::vector<std::string> expected;
        arrived.clear();
        for (const Step& step : kSteps) {
            expected.push_back(std::string("-- ") + step.name);
            expected.insert(expected.end(), step.arrives.begin(), step.arrives.end());
            // The marker goes into arrived before the step runs, so the step's messages land after
            // it.
            arrived.push_back(std::string("-- ") + step.name);
            step.act();
        }
        // The push button's paint is the skin's own; the edit box paints
        // its client area itself.
        expected.push_back("-- paint");
        // All three of the button's paint messages, WM_ERASEBKGND included, are expected at the
        // logger only with the skin off.
        if (!skinned) expected.insert(expected.end(), {"button WM_PAINT", "button WM_PRINTCLIENT", "button WM_ERASEBKGND"});
        expected.insert(expected.end(), {"edit WM_PAINT", "edit WM_PRINTCLIENT", "edit WM_ERASEBKGND"});
        arrived.push_back("-- paint");
        SendPaintMessages();
        EXPECT_TRUE(SameSequence(expected, arrived));
        // The edit box is asked last in the text step, so the buffer holds its answer.
        EXPECT_STREQ(textAsked, "new") << "the text asked for is the edit box's own";
    }
}

}  // namespace
}  // namespace win32_tests
