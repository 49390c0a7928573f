#include "runtime/win32/skin_paint.h"

#include <commctrl.h>  // UDS_HORZ only: nothing of comctl32 is linked

#include <initializer_list>

#include "runtime/heap.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/memory.h"

namespace runtime::skin {
namespace {

using PenObject = GdiObject<HPEN>;
using BitmapObject = GdiObject<HBITMAP>;

RECT Inset(RECT r, int by) {
    InflateRect(&r, -by, -by);
    return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A colour component as GradientFill takes it: 8 bits at the top of 16.
COLOR16 Channel(uint32_t component) { return static_cast<COLOR16>(component << 8); }

void FillSolid(HDC dc, const RECT& r, uint32_t colour) {
    if (IsEmpty(r)) return;
    const Brush brush(CreateSolidBrush(colour));
    FillRect(dc, &r, brush.get());
}

// Top colour in the first row, bottom colour reached at the last.
void FillGradient(HDC dc, const RECT& r, Gradient g) {
    if (IsEmpty(r)) return;
    if (g.top == g.bottom) return FillSolid(dc, r, g.top);
    TRIVERTEX ends[2] = {
        {r.left, r.top, Channel(RedOf(g.top)), Channel(GreenOf(g.top)), Channel(BlueOf(g.top)), 0},
        {r.right, r.bottom, Channel(RedOf(g.bottom)), Channel(GreenOf(g.bottom)), Channel(BlueOf(g.bottom)), 0},
    };
    GRADIENT_RECT mesh = {0, 1};
    GradientFill(dc, ends, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void FrameSolid(HDC dc, const RECT& r, uint32_t colour) {
    if (IsEmpty(r)) return;
    const Brush brush(CreateSolidBrush(colour));
    FrameRect(dc, &r, brush.get());
}

// An outline whose four corner pixels are halfway to what lies outside it,
// so that it reads as rounded.
void SoftOutline(HDC dc, const RECT& r, uint32_t outline, uint32_t outside) {
    if (r.right - r.left < 3 || r.bottom - r.top < 3) return FrameSolid(dc, r, outline);
    FrameSolid(dc, r, outline);
    const COLORREF soft = Blend(outline, outside);
    SetPixelV(dc, r.left, r.top, soft);
    SetPixelV(dc, r.right - 1, r.top, soft);
    SetPixelV(dc, r.left, r.bottom - 1, soft);
    SetPixelV(dc, r.right - 1, r.bottom - 1, soft);
}

// A window's text, or an empty one. An ordinary caption is held on the
// stack: painting must not need the heap, which may be what a fatal error
// box is reporting as exhausted while the skin paints its buttons. A longer
// one goes to the heap; without memory for it the start is painted.
class WindowText {
public:
    explicit WindowText(HWND hwnd) {
        const int length = GetWindowTextLengthA(hwnd);
        int capacity = kOnStack;
        if (length >= kOnStack) {
            heap_ = static_cast<char*>(TryAllocate(static_cast<size_t>(length) + 1));
            if (heap_ != nullptr) capacity = length + 1;
        }
        char* const buffer = heap_ != nullptr ? heap_ : onStack_;
        buffer[0] = '\0';
        GetWindowTextA(hwnd, buffer, capacity);
    }
    ~WindowText() { Free(heap_); }
    WindowText(const WindowText&) = delete;
    WindowText& operator=(const WindowText&) = delete;

    const char* c_str() const { return heap_ != nullptr ? heap_ : onStack_; }
    bool empty() const { return c_str()[0] == '\0'; }

private:
    static constexpr int kOnStack = 256;
    char onStack_[kOnStack];
    char* heap_ = nullptr;
};

HFONT FontOf(HWND hwnd) {
    const auto font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

UINT PrefixFlags(HWND hwnd) {
    return (SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
}

// The caption in the rectangle, aligned as the button's style says; a
// multi-line caption is centred as a block.
void DrawCaption(HDC dc, HWND hwnd, RECT r, uint32_t colour, bool centreByDefault) {
    const WindowText text(hwnd);
    if (text.empty()) return;
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    UINT flags = PrefixFlags(hwnd);
    switch (style & BS_CENTER) {
        case BS_LEFT: flags |= DT_LEFT; break;
        case BS_RIGHT: flags |= DT_RIGHT; break;
        case BS_CENTER: flags |= DT_CENTER; break;
        default: flags |= centreByDefault ? DT_CENTER : DT_LEFT; break;
    }
    flags |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const DcSelection font(dc, FontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT measured = r;
    DrawTextA(dc, text.c_str(), -1, &measured, flags | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    switch (style & BS_VCENTER) {
        case BS_TOP: break;
        case BS_BOTTOM: r.top = r.bottom - height; break;
        default: r.top += (r.bottom - r.top - height) / 2; break;
    }
    r.bottom = r.top + height;
    DrawTextA(dc, text.c_str(), -1, &r, flags);
}

// Draws off-screen, then copies the result to the target in one go.
class OffscreenPaint {
public:
    OffscreenPaint(HDC target, const RECT& area)
        : target_(target),
          area_(area),
          memory_(CreateCompatibleDC(target)),
          bitmap_(CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
          selection_(memory_.get(), bitmap_.get()) {
        if (memory_ && bitmap_) SetWindowOrgEx(memory_.get(), area.left, area.top, nullptr);
    }
    ~OffscreenPaint() {
        if (memory_ && bitmap_)
            BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, memory_.get(),
                   area_.left, area_.top, SRCCOPY);
    }
    OffscreenPaint(const OffscreenPaint&) = delete;
    OffscreenPaint& operator=(const OffscreenPaint&) = delete;

    // Where to draw: off-screen, or straight on the target if the system
    // had no memory for the buffer.
    HDC dc() const { return memory_ && bitmap_ ? memory_.get() : target_; }

private:
    HDC target_;
    RECT area_;
    MemoryDc memory_;
    BitmapObject bitmap_;
    DcSelection selection_;
};

uint32_t ButtonFace() { return GetSysColor(COLOR_BTNFACE); }

// The style's outline colour for what is not a button: boxes, rings, frames.
uint32_t OutlineOf(int32_t style) { return LookOfEdit(style, false, 0, 0).outline; }

// The dotted focus rectangle, black on white dots whatever the colours the
// caption left in the DC.
void DrawFocusDots(HDC dc, const RECT& r) {
    if (IsEmpty(r)) return;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &r);
}

ButtonFlags FlagsOf(HWND hwnd, bool hot) {
    const auto state = static_cast<UINT>(SendMessageA(hwnd, BM_GETSTATE, 0, 0));
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    return {.enabled = IsWindowEnabled(hwnd) != FALSE,
            .pressed = (state & BST_PUSHED) != 0,
            .hot = hot,
            .focused = GetFocus() == hwnd,
            .defaultButton = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON};
}

// The button face inside the frame: outline, state band, face. What the push
// button, the up-down halves and the combo box's button share.
void PaintButtonBody(HDC dc, const RECT& r, const ButtonLook& look) {
    FillSolid(dc, r, look.frame);
    const RECT outline = Inset(r, 1);
    SoftOutline(dc, outline, look.outline, look.frame);
    if (look.band) {
        FillGradient(dc, Inset(r, 2), look.bandColours);
        FillGradient(dc, Inset(r, 4), look.face);
    } else {
        FillGradient(dc, Inset(r, 2), look.face);
    }
}

void PaintPushButton(HWND hwnd, HDC dc, const RECT& client, const PaintState& state) {
    const ButtonFlags flags = FlagsOf(hwnd, state.hot);
    const ButtonLook look = LookOfButton(state.style, DecideButtonState(flags), flags.focused, ButtonFace());
    PaintButtonBody(dc, client, look);
    RECT caption = Inset(client, 4);
    OffsetRect(&caption, look.captionShift, look.captionShift);
    DrawCaption(dc, hwnd, caption, look.text, true);
    if (look.focusRect) DrawFocusDots(dc, Inset(client, 4));
}

// The parent's background for a control drawn over it, as the system's own
// check boxes and group boxes ask for it.
void FillParentBackground(HWND hwnd, HDC dc, const RECT& r) {
    const HWND parent = GetParent(hwnd);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent != nullptr ? parent : hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(hwnd)));
    if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &r, brush);
}

constexpr int kMarkSize = 13;

// A check box's box or a radio button's circle, with the caption beside it.
void PaintCheckOrRadio(HWND hwnd, HDC dc, const RECT& client, const PaintState& state, bool radio) {
    FillParentBackground(hwnd, dc, client);
    const ButtonFlags flags = FlagsOf(hwnd, state.hot);
    const ButtonState shown = DecideButtonState(flags);
    const ButtonLook look = LookOfButton(state.style, shown, flags.focused, ButtonFace());
    const uint32_t outline = OutlineOf(state.style);
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const bool markRight = (style & BS_LEFTTEXT) != 0;
    const int top = client.top + (client.bottom - client.top - kMarkSize) / 2;
    const int left = markRight ? client.right - kMarkSize : client.left;
    const RECT mark = {left, top, left + kMarkSize, top + kMarkSize};
    const Gradient fill = shown == ButtonState::kDisabled ? look.face
                          : shown == ButtonState::kNormal || shown == ButtonState::kFocused
                              ? Gradient{Rgb(255, 255, 255), Rgb(226, 223, 214)}
                              : look.bandColours;
    const UINT checked = static_cast<UINT>(SendMessageA(hwnd, BM_GETCHECK, 0, 0));
    const uint32_t tick = shown == ButtonState::kDisabled ? look.text : Rgb(33, 161, 33);
    if (radio) {
        const Brush inside(CreateSolidBrush(fill.top));
        const PenObject ring(CreatePen(PS_SOLID, 1, outline));
        const DcSelection useBrush(dc, inside.get());
        const DcSelection usePen(dc, ring.get());
        Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
        if (checked == BST_CHECKED) {
            const Brush dot(CreateSolidBrush(tick));
            const PenObject dotEdge(CreatePen(PS_SOLID, 1, tick));
            const DcSelection useDot(dc, dot.get());
            const DcSelection useDotEdge(dc, dotEdge.get());
            Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4);
        }
    } else {
        FrameSolid(dc, mark, outline);
        FillGradient(dc, Inset(mark, 1), fill);
        if (checked == BST_CHECKED) {
            const PenObject pen(CreatePen(PS_SOLID, 1, tick));
            const DcSelection usePen(dc, pen.get());
            for (int thick = 0; thick < 3; ++thick) {  // a tick three pixels thick
                MoveToEx(dc, mark.left + 3, mark.top + 5 + thick, nullptr);
                LineTo(dc, mark.left + 5, mark.top + 7 + thick);
                LineTo(dc, mark.left + 10, mark.top + 2 + thick);
            }
        } else if (checked == BST_INDETERMINATE) {
            FillSolid(dc, Inset(mark, 3), tick);
        }
    }
    RECT caption = client;
    if (markRight) caption.right = mark.left - 4;
    else caption.left = mark.right + 4;
    DrawCaption(dc, hwnd, caption, look.text, false);
    if (look.focusRect) {
        RECT focus = caption;
        InflateRect(&focus, 1, 0);
        DrawFocusDots(dc, focus);
    }
}

void PaintCheckBox(HWND hwnd, HDC dc, const RECT& client, const PaintState& state) {
    PaintCheckOrRadio(hwnd, dc, client, state, false);
}

void PaintRadioButton(HWND hwnd, HDC dc, const RECT& client, const PaintState& state) {
    PaintCheckOrRadio(hwnd, dc, client, state, true);
}

// A rounded frame in the edit outline's colour, its caption set into the
// top edge.
void PaintGroupBox(HWND hwnd, HDC dc, const RECT& client, const PaintState& state) {
    FillParentBackground(hwnd, dc, client);
    const DcSelection font(dc, FontOf(hwnd));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const uint32_t outline = OutlineOf(state.style);
    {
        const PenObject pen(CreatePen(PS_SOLID, 1, outline));
        const DcSelection usePen(dc, pen.get());
        const DcSelection noFill(dc, GetStockObject(NULL_BRUSH));
        RoundRect(dc, client.left, client.top + metrics.tmHeight / 2, client.right, client.bottom, 6, 6);
    }
    const WindowText text(hwnd);
    if (text.empty()) return;
    RECT caption = {client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
    DrawTextA(dc, text.c_str(), -1, &caption, DT_SINGLELINE | DT_CALCRECT | PrefixFlags(hwnd));
    InflateRect(&caption, 2, 0);
    FillParentBackground(hwnd, dc, caption);
    InflateRect(&caption, -2, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? RGB(0, 70, 213) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), -1, &caption, DT_SINGLELINE | PrefixFlags(hwnd));
}

// A small solid triangle pointing the way the arrow goes.
enum class Arrow { kUp, kDown, kLeft, kRight };

void PaintArrow(HDC dc, const RECT& r, Arrow arrow, uint32_t colour) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int half = (r.right - r.left >= 12 && r.bottom - r.top >= 12) ? 3 : 2;
    POINT points[3];
    switch (arrow) {
        case Arrow::kUp: points[0] = {cx - half, cy + half / 2}; points[1] = {cx + half, cy + half / 2}; points[2] = {cx, cy - half / 2 - 1}; break;
        case Arrow::kDown: points[0] = {cx - half, cy - half / 2}; points[1] = {cx + half, cy - half / 2}; points[2] = {cx, cy + half / 2 + 1}; break;
        case Arrow::kLeft: points[0] = {cx + half / 2, cy - half}; points[1] = {cx + half / 2, cy + half}; points[2] = {cx - half / 2 - 1, cy}; break;
        case Arrow::kRight: points[0] = {cx - half / 2, cy - half}; points[1] = {cx - half / 2, cy + half}; points[2] = {cx + half / 2 + 1, cy}; break;
    }
    const Brush fill(CreateSolidBrush(colour));
    const PenObject edge(CreatePen(PS_SOLID, 1, colour));
    const DcSelection useFill(dc, fill.get());
    const DcSelection useEdge(dc, edge.get());
    Polygon(dc, points, 3);
}

// A small button with an arrow: the up-down halves and the combo box's.
void PaintArrowButton(HDC dc, const RECT& r, const PaintState& state, ButtonState shown, Arrow arrow) {
    ButtonLook look = LookOfButton(state.style, shown, false, ButtonFace());
    look.band = false;  // too small for a band: the face reaches the outline
    if (shown == ButtonState::kHot) look.face = look.bandColours;
    PaintButtonBody(dc, r, look);
    RECT glyph = r;
    OffsetRect(&glyph, look.captionShift, look.captionShift);
    PaintArrow(dc, glyph, arrow, look.text);
}

bool CursorIn(HWND hwnd, const RECT& r) {
    POINT cursor;
    if (!GetCursorPos(&cursor)) return false;
    ScreenToClient(hwnd, &cursor);
    return PtInRect(&r, cursor) != FALSE;
}

void PaintUpDown(HWND hwnd, HDC dc, const RECT& client, const PaintState& state) {
    FillParentBackground(hwnd, dc, client);
    const bool across = (GetWindowLongA(hwnd, GWL_STYLE) & UDS_HORZ) != 0;  // the halves side by side
    RECT first = client, second = client;
    if (across) first.right = second.left = (client.left + client.right) / 2;
    else first.bottom = second.top = (client.top + client.bottom) / 2;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool held = GetCapture() == hwnd && GetKeyState(VK_LBUTTON) < 0;
    for (const RECT* half : {&first, &second}) {
        const bool here = CursorIn(hwnd, *half);
        const ButtonState shown = DecideButtonState(
            {.enabled = enabled, .pressed = held && here, .hot = state.hot && here, .focused = false});
        const bool isFirst = half == &first;
        const Arrow arrow = across ? (isFirst ? Arrow::kLeft : Arrow::kRight) : (isFirst ? Arrow::kUp : Arrow::kDown);
        PaintArrowButton(dc, *half, state, shown, arrow);
    }
}

using ClientPainter = void (*)(HWND, HDC, const RECT&, const PaintState&);

// The painter of each kind, in the order of SkinKind; null where the control
// paints its own client area and the skin only adds to it.
constexpr ClientPainter kClientPainters[] = {
    nullptr,           // kNone
    PaintPushButton,   // kPushButton
    PaintCheckBox,     // kCheckBox
    PaintRadioButton,  // kRadioButton
    PaintGroupBox,     // kGroupBox
    nullptr,           // kEdit
    nullptr,           // kComboBox
    nullptr,           // kComboList
    PaintUpDown,       // kUpDown
};
static_assert(sizeof kClientPainters / sizeof kClientPainters[0] == static_cast<size_t>(SkinKind::kUpDown) + 1);

RECT WindowArea(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    return r;
}

}  // namespace

bool PaintsClientArea(SkinKind kind) { return kClientPainters[static_cast<size_t>(kind)] != nullptr; }

void PaintClientArea(SkinKind kind, HWND hwnd, HDC dc, const PaintState& state) {
    const ClientPainter painter = kClientPainters[static_cast<size_t>(kind)];
    if (painter == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    if (IsEmpty(client)) return;
    const SavedDc saved(dc);
    const OffscreenPaint buffer(dc, client);
    painter(hwnd, buffer.dc(), client, state);
}

void PaintFrame(SkinKind kind, HWND hwnd, HDC windowDc, const PaintState& state) {
    const auto style = static_cast<uint32_t>(GetWindowLongA(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<uint32_t>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    const RECT area = WindowArea(hwnd);
    const SavedDc saved(windowDc);
    // The control's own painting may have left a clip region of its text
    // area in the DC (an edit box's WM_PRINTCLIENT does): the frame is
    // outside it.
    SelectClipRgn(windowDc, nullptr);
    if (kind == SkinKind::kComboList) {
        if (style & WS_BORDER) FrameSolid(windowDc, area, OutlineOf(state.style));
        return;
    }
    if (kind != SkinKind::kEdit || !EditHasFrame(style, exStyle)) return;
    const bool dim = !IsWindowEnabled(hwnd) || (style & ES_READONLY);
    const EditLook look = LookOfEdit(state.style, dim, GetSysColor(COLOR_WINDOW), ButtonFace());
    FrameSolid(windowDc, area, look.outline);
    if (exStyle & WS_EX_CLIENTEDGE) FrameSolid(windowDc, Inset(area, 1), look.inner);
}

void PaintComboBoxOverlay(HWND hwnd, HDC clientDc, const PaintState& state) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(hwnd, &info)) return;
    RECT client;
    GetClientRect(hwnd, &client);
    const SavedDc saved(clientDc);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const EditLook look = LookOfEdit(state.style, !enabled, GetSysColor(COLOR_WINDOW), ButtonFace());
    FrameSolid(clientDc, client, look.outline);
    FrameSolid(clientDc, Inset(client, 1), look.inner);
    const bool dropped = SendMessageA(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const ButtonState shown = DecideButtonState({.enabled = enabled, .pressed = dropped, .hot = state.hot});
    if (!IsEmpty(info.rcButton)) PaintArrowButton(clientDc, info.rcButton, state, shown, Arrow::kDown);
}

}  // namespace runtime::skin
