// The control skin on MainWindow's real controls: what it paints in each
// state, read back at a few pixels from WM_PRINTCLIENT and WM_PRINT, which
// windows it takes over, and how it lets them go.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas.h"
#include "runtime/win32/control_skin.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

// Tests the control skin on MainWindow's controls, with the skin switched on in SetUp and off in
// TearDown. The tests read its drawing back by sending WM_PRINTCLIENT, WM_PRINT or WM_PAINT with a
// memory Canvas's DC and sampling pixels. They find which windows it has taken over by comparing
// each window's procedure with SkinWindowProc, including windows and a message box created while
// it is on. SetUp records each unit's procedure before the skin starts, so a restored procedure
// can be told apart from another one, and Painted wraps one WM_PRINTCLIENT capture of a button's
// client area.
WNDPROC ProcedureOf(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd, GWL_WNDPROC)); }

// True when each channel differs by at most the tolerance. It is used for samples on gradients,
// whose exact value can shift by rounding.
bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Formats a colour as "r,g,b", so a failed comparison prints readable channels instead of a packed
// integer.
std::string Rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// Averages each channel with integer division; for example blue (0,60,115) with white
// (255,255,255) gives (127,157,185). The tests expect the skin's corner pixels to be this blend of
// outline and face.
COLORREF Soft(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

class SkinTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Recorded before the skin is switched on, so original_ holds each control's own procedure
        // in kUnits order.
        for (const uint32_t unit : kUnits) original_.push_back(ProcedureOf(Unit(unit)));
        ASSERT_EQ(runtime::SetSkinStyle(1), 1);
    }
    void TearDown() override {
        runtime::SetSkinStyle(0);
        MainWindowTest::TearDown();
    }

    // The order matters: the takeover test indexes original_ and its expected lists by position
    // here, with the first three units being the ones the skin takes over.
    static constexpr uint32_t kUnits[] = {ui::kStartButtonUnit, ui::kStopButtonUnit, ui::kDelayBoxUnit,
                                          ui::kStatusLabelUnit, ui::kHintLabelUnit, ui::kTimerUnit};
    std::vector<WNDPROC> original_;
};

// The Stop button's client area as the skin paints it now.
struct Painted {
    // Members are initialised in declaration order, width and height before canvas, which lets the
    // canvas be sized from them.
    explicit Painted(HWND button) : width(Width(button)), height(Height(button)), canvas(width, height) {
        SendMessageA(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    }
    static int Width(HWND hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        // A client rectangle starts at 0,0, so its right edge is the width.
        return r.right;
    }
    static int Height(HWND hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        return r.bottom;
    }
    // The box around the caption's dark pixels, inside the face.
    RECT Caption() const {
        // The box starts inverted, with left at width and right at -1, so a capture with no dark
        // pixels gives right < left, which the caller checks.
        RECT box = {width, height, -1, -1};
        // Skips a 5-pixel margin so the outline and band are not counted as caption. A pixel
        // counts as caption when its red and green are both under 100.
        for (int y = 5; y < height - 5; ++y)
            for (int x = 5; x < width - 5; ++x)
                if (GetRValue(canvas.At(x, y)) < 100 && GetGValue(canvas.At(x, y)) < 100) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
        return box;
    }
    int width, height;
    Canvas canvas;
};

TEST_F(SkinTest, PaintsTheButtonInEachStateAsItsLookSays) {
    const HWND stop = Unit(ui::kStopButtonUnit);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF blue = RGB(0, 60, 115);
    // Expected colours per state. The disabled outline follows the system face colour, with each
    // channel lowered by 32 and never below 0.
    const struct {
        const char* name;
        void (*enter)(HWND);
        COLORREF outline;
        COLORREF bandTop, bandBottom;  // equal to the face where there is no band
        COLORREF faceTop, faceBottom;
    } cases[] = {
        {"normal", [](HWND) {}, blue, RGB(255, 255, 255), RGB(226, 223, 214), RGB(252, 252, 251), RGB(236, 235, 230)},
        {"hot", [](HWND b) { SendMessageA(b, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); }, blue, RGB(255, 240, 207),
         RGB(229, 151, 0), RGB(252, 252, 251), RGB(236, 235, 230)},
        {"focused", [](HWND b) { SetFocus(b); }, blue, RGB(206, 231, 255), RGB(105, 130, 238), RGB(252, 252, 251),
         RGB(236, 235, 230)},
        {"pressed", [](HWND b) { SendMessageA(b, BM_SETSTATE, TRUE, 0); }, blue, RGB(209, 204, 193),
         RGB(242, 241, 238), RGB(231, 227, 222), RGB(231, 227, 222)},
        {"disabled", [](HWND b) { EnableWindow(b, FALSE); },
         RGB(std::max(GetRValue(face) - 32, 0), std::max(GetGValue(face) - 32, 0), std::max(GetBValue(face) - 32, 0)),
         RGB(245, 244, 234), RGB(245, 244, 234), RGB(245, 244, 234), RGB(245, 244, 234)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the focus off Stop before each state, so only the focused case shows the focus
        // band.
        SetFocus(Unit(ui::kStartButtonUnit));
        c.enter(stop);
        const Painted p(stop);
        const Canvas& at = p.canvas;
        const int w = p.width, h = p.height, mid = h / 2;
        // Column 0 halfway down must show the face and column 1 the outline, while the corner
        // pixels at (1,1) and (w-2,h-2) must be the outline averaged with the face.
        EXPECT_EQ(Rgb(at.At(0, mid)), Rgb(face)) << "frame";
        EXPECT_EQ(Rgb(at.At(1, mid)), Rgb(c.outline)) << "outline";
        EXPECT_EQ(Rgb(at.At(w / 2, 1)), Rgb(c.outline)) << "outline, top";
        EXPECT_EQ(Rgb(at.At(1, 1)), Rgb(Soft(c.outline, face))) << "softened corner";
        EXPECT_EQ(Rgb(at.At(w - 2, h - 2)), Rgb(Soft(c.outline, face))) << "softened corner";
        // Row 2 is the top of the state band and row h-3 its bottom. The bottom end and the face
        // samples allow a tolerance because they fall on gradients.
        EXPECT_EQ(Rgb(at.At(2, 2)), Rgb(c.bandTop)) << "band, top end";
        EXPECT_TRUE(Near(at.At(2, h - 3), c.bandBottom, 12)) << "band, bottom end: " << Rgb(at.At(2, h - 3));
        EXPECT_TRUE(Near(at.At(5, 5), c.faceTop, 3)) << "face, top end: " << Rgb(at.At(5, 5));
        EXPECT_TRUE(Near(at.At(5, h - 5), c.faceBottom, 3)) << "face, bottom end: " << Rgb(at.At(5, h - 5));
        // Undoes every state entry so the next case starts from normal; WM_MOUSELEAVE clears the
        // hot state that WM_MOUSEMOVE set.
        SendMessageA(stop, BM_SETSTATE, FALSE, 0);
        SendMessageA(stop, WM_MOUSELEAVE, 0, 0);
        EnableWindow(stop, TRUE);
    }
}

TEST_F(SkinTest, MovesThePressedCaptionAndDrawsTheFocusAsDots) {
    const HWND stop = Unit(ui::kStopButtonUnit);
    // Captures the caption's dark-pixel box unpressed and then pressed.
    const RECT normal = Painted(stop).Caption();
    ASSERT_GT(normal.right, normal.left) << "no caption found";
    SendMessageA(stop, BM_SETSTATE, TRUE, 0);
    const RECT pressed = Painted(stop).Caption();
    SendMessageA(stop, BM_SETSTATE, FALSE, 0);
    // Pressing shifts the caption one pixel right and one pixel down.
    EXPECT_EQ(pressed.left, normal.left + 1);
    EXPECT_EQ(pressed.top, normal.top + 1);

    // Along the inner edge of the band: the face alone without the focus, a
    // dotted line with it.
    const auto changesAlongTheEdge = [&] {
        const Painted p(stop);
        int changes = 0;
        // Counts colour changes between neighbours along row 4, from x=6 up to width-7. A plain
        // face gives 0, and a dotted line alternates and gives many.
        for (int x = 6; x < p.width - 6; ++x) changes += p.canvas.At(x, 4) != p.canvas.At(x + 1, 4);
        return changes;
    };
    SetFocus(Unit(ui::kStartButtonUnit));
    EXPECT_EQ(changesAlongTheEdge(), 0);
    SetFocus(stop);
    // More than 10 changes means dots, not a solid line or a single edge.
    EXPECT_GT(changesAlongTheEdge(), 10);
}

TEST_F(SkinTest, FramesTheDelayBoxAndDimsItsInnerLineWhenItTakesNoInput) {
    const HWND box = Unit(ui::kDelayBoxUnit);
    RECT r;
    GetWindowRect(box, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // WM_PRINT captures the whole window, frame included. The result holds two samples at the
    // given inset: halfway down the left edge and halfway along the top.
    const auto frame = [&](int inset) {
        Canvas canvas(w, h);
        SendMessageA(box, WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_NONCLIENT | PRF_CLIENT);
        return Rgb(canvas.At(inset, h / 2)) + " " + Rgb(canvas.At(w / 2, inset));
    };
    const std::string outline = Rgb(RGB(123, 158, 189));
    const std::string window = Rgb(GetSysColor(COLOR_WINDOW)), face = Rgb(GetSysColor(COLOR_BTNFACE));
    // Inset 0 is the skin's outline, and inset 1 is the inner line, which shows the window colour
    // while the box takes input.
    EXPECT_EQ(frame(0), outline + " " + outline);
    EXPECT_EQ(frame(1), window + " " + window);
    EnableWindow(box, FALSE);
    // A disabled or a read-only box shows the face colour on its inner line, while the outline
    // stays.
    EXPECT_EQ(frame(1), face + " " + face) << "disabled";
    EnableWindow(box, TRUE);
    SendMessageA(box, EM_SETREADONLY, TRUE, 0);
    EXPECT_EQ(frame(1), face + " " + face) << "read-only";
    EXPECT_EQ(frame(0), outline + " " + outline);
}

// Taken over once however often it is switched on; labels and the timer
// never; given back whole when switched off, whatever the value.
TEST_F(SkinTest, TakesOverTheButtonsAndTheBoxOnceAndGivesThemBack) {
    const auto procedures = [&] {
        std::vector<std::string> which;
        // Classifies each unit as "skin", as "own" if it is back on the procedure saved in SetUp,
        // or as "other".
        for (size_t i = 0; i < std::size(kUnits); ++i) {
            const WNDPROC now = ProcedureOf(Unit(kUnits[i]));
            which.push_back(now == runtime::SkinWindowProc ? "skin" : now == original_[i] ? "own" : "other");
        }
        return which;
    };
    const std::vector<std::string> skinned = {"skin", "skin", "skin", "own", "own", "own"};
    const std::vector<std::string> own(6, "own");
    EXPECT_TRUE(SameSequence(skinned, procedures()));
    // Further switch-ons, with 1 or 3, return 1 and must not take the controls over again.
    EXPECT_EQ(runtime::SetSkinStyle(1), 1);
    EXPECT_EQ(runtime::SetSkinStyle(3), 1);
    EXPECT_TRUE(SameSequence(skinned, procedures()));
    // Taken over twice, the skin's procedure would pass a message on to
    // itself without end: the button's own answer shows it is there once.
    EXPECT_EQ(SendMessageA(Unit(ui::kStopButtonUnit), WM_GETTEXTLENGTH, 0, 0), 8);
    // Switching off returns 1 when the skin was on and 0 when it was already off.
    EXPECT_EQ(runtime::SetSkinStyle(0), 1) << "the hook's removal";
    EXPECT_TRUE(SameSequence(own, procedures())) << "a procedure left twice in the chain stays after one is taken out";
    EXPECT_EQ(runtime::SetSkinStyle(0), 0) << "already off";
    // After styles 2 and 4 each return 1, every unit must still have its own procedure.
    EXPECT_EQ(runtime::SetSkinStyle(2), 1);
    EXPECT_EQ(runtime::SetSkinStyle(4), 1);
    EXPECT_TRUE(SameSequence(own, procedures()));
    EXPECT_EQ(runtime::SetSkinStyle(-1), 0);

    // Off, the button has its classic look again: no blue outline.
    const Painted p(Unit(ui::kStopButtonUnit));
    // Column 1 halfway down is where the skin draws its outline; with the skin off, the button's
    // own painting must put something else there.
    EXPECT_NE(Rgb(p.canvas.At(1, p.height / 2)), Rgb(RGB(0, 60, 115)));
}

TEST_F(SkinTest, TakesOverWindowsCreatedWhileItIsOn) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // Created after SetUp switched the skin on. Window class names match regardless of case, so
    // "Button" and "BUTTON" are the same class.
    const HWND button = CreateWindowExA(0, "Button", "new", WS_CHILD | BS_PUSHBUTTON, 0, 0, 40, 20, window_, nullptr,
                                        instance, nullptr);
    const HWND check = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 40, 20, window_, nullptr,
                                       instance, nullptr);
    const HWND picture = CreateWindowExA(0, "Button", "", WS_CHILD | BS_OWNERDRAW, 0, 0, 40, 20, window_, nullptr,
                                         instance, nullptr);
    const HWND text = CreateWindowExA(0, "Static", "s", WS_CHILD, 0, 0, 40, 20, window_, nullptr, instance, nullptr);
    EXPECT_EQ(ProcedureOf(button), runtime::SkinWindowProc);
    EXPECT_EQ(ProcedureOf(check), runtime::SkinWindowProc);
    // An owner-drawn button and a static control must keep their own procedures.
    EXPECT_NE(ProcedureOf(picture), runtime::SkinWindowProc);
    EXPECT_NE(ProcedureOf(text), runtime::SkinWindowProc);
    for (const HWND made : {button, check, picture, text}) DestroyWindow(made);
}

// WM_PAINT with a DC in its wParam paints into that DC, as the system's own
// controls do: the skinned button, the runtime's label, and the skin's
// frame over a combo box that paints its own client area first.
TEST_F(SkinTest, PaintsIntoTheDcThatWmPaintCarries) {
    // A drop-down-list combo box created while the skin is on must be taken over as well.
    const HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 150, 5, 80, 200,
                                       window_, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(ProcedureOf(combo), runtime::SkinWindowProc);
    const struct {
        const char* name;
        HWND hwnd;
        POINT at;  // where the look shows, halfway down
        COLORREF colour;
    } cases[] = {
        {"push button", Unit(ui::kStopButtonUnit), {1, 0}, RGB(0, 60, 115)},
        {"label", Unit(ui::kStatusLabelUnit), {0, 0}, GetSysColor(COLOR_BTNFACE)},
        {"combo box", combo, {0, 0}, RGB(123, 158, 189)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECT client;
        GetClientRect(c.hwnd, &client);
        Canvas canvas(client.right, client.bottom);
        // With the DC in wParam and lParam 0, each control must paint into the canvas rather than
        // into its own window, and the sample halfway down shows its look.
        SendMessageA(c.hwnd, WM_PAINT, reinterpret_cast<WPARAM>(canvas.dc()), 0);
        EXPECT_EQ(Rgb(canvas.At(c.at.x, client.bottom / 2)), Rgb(c.colour));
    }
    DestroyWindow(combo);
}

// A message box opened on the thread: its OK button is the skin's.
struct BoxSeen {
    // The hook fills these, and the test reads them after MessageBoxA returns.
    HHOOK hook = nullptr;
    bool skinned = false;
    std::string outline;
} boxSeen;

LRESULT CALLBACK LookAtTheBox(int code, WPARAM wParam, LPARAM lParam) {
    // HCBT_ACTIVATE arrives as the box is activated, after its buttons exist, so the OK button can
    // be inspected here.
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        if (const HWND ok = GetDlgItem(box, IDOK)) {
            boxSeen.skinned = ProcedureOf(ok) == runtime::SkinWindowProc;
            const Painted p(ok);
            boxSeen.outline = Rgb(p.canvas.At(1, p.height / 2));
            // Posting BN_CLICKED for OK closes the box once its modal loop runs, so MessageBoxA
            // returns without input.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        }
    }
    return CallNextHookEx(boxSeen.hook, code, wParam, lParam);
}

TEST_F(SkinTest, TakesOverTheButtonsOfALaterMessageBox) {
    // Reset first, because boxSeen is global and only the hook fills it.
    boxSeen = {};
    boxSeen.hook = SetWindowsHookExA(WH_CBT, LookAtTheBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(boxSeen.hook, nullptr);
    // Blocks in the box's modal loop until the posted click ends it.
    MessageBoxA(nullptr, "skinned?", "box", MB_OK);
    UnhookWindowsHookEx(boxSeen.hook);
    EXPECT_TRUE(boxSeen.skinned);
    EXPECT_EQ(boxSeen.outline, Rgb(RGB(0, 60, 115)));
}

}  // namespace
}  // namespace win32_tests
