#include "runtime/win32/control_skin.h"

#include <new>

#include "runtime/skin_rules.h"
#include "runtime/heap.h"
#include "runtime/win32/handles.h"
#include "runtime/win32/memory.h"
#include "runtime/win32/skin_paint.h"

namespace runtime {
namespace {

// The portable rules restate the style bits they read; they must be the
// system's.
namespace bits = style_bits;
static_assert(bits::kButtonTypeMask == BS_TYPEMASK && bits::kPushButton == BS_PUSHBUTTON &&
              bits::kDefPushButton == BS_DEFPUSHBUTTON && bits::kCheckBox == BS_CHECKBOX &&
              bits::kAutoCheckBox == BS_AUTOCHECKBOX && bits::kRadioButton == BS_RADIOBUTTON &&
              bits::k3State == BS_3STATE && bits::kAuto3State == BS_AUTO3STATE && bits::kGroupBox == BS_GROUPBOX &&
              bits::kAutoRadioButton == BS_AUTORADIOBUTTON && bits::kIcon == BS_ICON && bits::kBitmap == BS_BITMAP);
static_assert(bits::kChild == WS_CHILD && bits::kTabStop == WS_TABSTOP && bits::kBorder == WS_BORDER &&
              bits::kClientEdge == WS_EX_CLIENTEDGE);
static_assert(bits::kComboTypeMask == (CBS_SIMPLE | CBS_DROPDOWN) &&
              bits::kSimpleCombo == CBS_SIMPLE);

// A window the skin has taken over, with the procedure it had before.
struct SkinnedWindow {
    HWND hwnd() const { return procedure.window(); }

    SkinKind kind = SkinKind::kNone;
    WindowSubclass procedure;
    bool hot = false;  // the mouse is over it, and TrackMouseEvent watches for its leaving
    // Off, the skin could not take itself out of the chain (a procedure was
    // put in front of it later): it passes everything on unchanged until it
    // is switched on again.
    bool active = true;
    // The calls of the skin's procedure for the window under way: the
    // record is freed only once none is.
    int callsUnderWay = 0;
    // Out of the list: the window is destroyed, or no longer the skin's.
    bool letGo = false;
    SkinnedWindow* next = nullptr;
};

struct SkinState {
    int32_t style = 0;
    WindowsHook hook;
    SkinnedWindow* windows = nullptr;
};

constinit SkinState skinState;

SkinnedWindow* Find(HWND hwnd) {
    for (SkinnedWindow* w = skinState.windows; w != nullptr; w = w->next)
        if (w->hwnd() == hwnd) return w;
    return nullptr;
}

// The window is destroyed, or the skin gives it its procedure back: its
// record leaves the list at once, and is freed at once unless a call of the
// skin's procedure for it is under way; then the outermost one frees it as
// it returns.
void LetGo(SkinnedWindow* window) {
    for (SkinnedWindow** link = &skinState.windows; *link != nullptr; link = &(*link)->next) {
        if (*link == window) {
            *link = window->next;
            break;
        }
    }
    window->procedure.Remove();
    window->letGo = true;
    if (window->callsUnderWay == 0) HeapRecord<SkinnedWindow>::Destroy(window);
}

// One call of the skin's procedure for a window. A handler that it runs,
// through the control's own procedure, may destroy the window or switch the
// skin off or on anew, and the calls still on the stack read the record
// when it returns: it stays until the last of them ends.
class CallUnderWay {
public:
    explicit CallUnderWay(SkinnedWindow& window) : window_(window) { ++window_.callsUnderWay; }
    ~CallUnderWay() {
        if (--window_.callsUnderWay == 0 && window_.letGo) HeapRecord<SkinnedWindow>::Destroy(&window_);
    }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;

private:
    SkinnedWindow& window_;
};

bool HasText(HWND hwnd) { return GetWindowTextLengthA(hwnd) > 0; }

SkinKind KindOf(HWND hwnd) {
    char className[64] = {};
    char parentClassName[64] = {};
    GetClassNameA(hwnd, className, sizeof className);
    if (const HWND parent = GetAncestor(hwnd, GA_PARENT)) GetClassNameA(parent, parentClassName, sizeof parentClassName);
    return ClassifyForSkin({.className = className,
                            .style = static_cast<uint32_t>(GetWindowLongA(hwnd, GWL_STYLE)),
                            .hasText = HasText(hwnd),
                            .parentClassName = parentClassName});
}

void Redraw(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW); }

// Takes a window over, unless it is of no skinned class or already taken.
void TakeOver(HWND hwnd) {
    if (SkinnedWindow* known = Find(hwnd)) {
        if (!known->active) {
            known->active = true;
            Redraw(hwnd);
        }
        return;
    }
    const SkinKind kind = KindOf(hwnd);
    if (kind == SkinKind::kNone) return;
    // The skin is cosmetic: a window it has no memory to take over keeps
    // its own look, rather than making a fatal error of its own (and inside
    // the fatal error's box, a second one).
    void* const memory = TryAllocate(sizeof(SkinnedWindow));
    if (memory == nullptr) return;
    SkinnedWindow* const record = new (memory) SkinnedWindow();
    record->kind = kind;
    record->procedure = WindowSubclass(hwnd, SkinWindowProc);
    if (!record->procedure.installed()) {
        HeapRecord<SkinnedWindow>::Destroy(record);
        return;
    }
    record->next = skinState.windows;
    skinState.windows = record;
    Redraw(hwnd);
}

BOOL CALLBACK TakeOverChild(HWND hwnd, LPARAM) {
    TakeOver(hwnd);
    return TRUE;
}

BOOL CALLBACK TakeOverTopLevel(HWND hwnd, LPARAM) {
    TakeOver(hwnd);
    EnumChildWindows(hwnd, TakeOverChild, 0);  // every descendant, not only the children
    return TRUE;
}

// Windows of a skinned class that the thread creates later are taken over
// as they receive WM_CREATE.
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto& call = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (call.message == WM_CREATE) TakeOver(call.hwnd);
    }
    return CallNextHookEx(skinState.hook.get(), code, wParam, lParam);
}

int32_t SwitchOn() {
    EnumThreadWindows(GetCurrentThreadId(), TakeOverTopLevel, 0);
    skinState.hook = WindowsHook(WH_CALLWNDPROC, WatchCreation);
    return 1;
}

BOOL CALLBACK RedrawTopLevel(HWND hwnd, LPARAM) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

// Every window is given back before any is repainted: giving back sends no
// message, but a repaint does, and what handles it could let go of records
// that the walk has not reached yet.
int32_t SwitchOff() {
    if (!skinState.hook.installed()) return 0;
    for (SkinnedWindow* w = skinState.windows; w != nullptr;) {
        SkinnedWindow* const next = w->next;
        if (w->procedure.Remove()) LetGo(w);
        else w->active = false;  // still in the chain, below a procedure put in front later
        w = next;
    }
    EnumThreadWindows(GetCurrentThreadId(), RedrawTopLevel, 0);
    return skinState.hook.Remove();
}

skin::PaintState StateOf(const SkinnedWindow& w) { return {.style = skinState.style, .hot = w.hot}; }

// After the control's own procedure has handled one of these, its look may
// have changed, and the classic one may have been drawn over ours.
bool MayChangeTheLook(UINT message) {
    switch (message) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_SETTEXT:
        case WM_SETFONT:
        case WM_STYLECHANGED:
        case WM_UPDATEUISTATE:
        case WM_SYSCOLORCHANGE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CAPTURECHANGED:
        case BM_SETSTATE:
        case BM_SETCHECK:
        case BM_SETSTYLE:
        case EM_SETREADONLY:
        case CB_SHOWDROPDOWN:
        case CB_SETCURSEL: return true;
        default: return false;
    }
}

// The mouse entered (a move without the left button held) or left: a change
// of its own.
void FollowHover(SkinnedWindow& w, UINT message, WPARAM wParam) {
    if (message == WM_MOUSEMOVE && !w.hot && !(wParam & MK_LBUTTON)) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, w.hwnd(), 0};
        w.hot = TrackMouseEvent(&track) != FALSE;
    } else if (message == WM_MOUSELEAVE) {
        w.hot = false;
    }
}

void RepaintNow(const SkinnedWindow& w) {
    if (!IsWindowVisible(w.hwnd())) return;
    if (skin::PaintsClientArea(w.kind)) {
        RedrawWindow(w.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    if (w.kind == SkinKind::kComboBox) {
        const WindowDc dc(w.hwnd());
        skin::PaintComboBoxOverlay(w.hwnd(), dc.get(), StateOf(w));
        return;
    }
    const WindowDc dc(w.hwnd(), WindowDc::kWholeWindow);
    skin::PaintFrame(w.kind, w.hwnd(), dc.get(), StateOf(w));
}

// WM_PRINTCLIENT always carries its DC, WM_PAINT may.
LRESULT PaintClient(const SkinnedWindow& w, HWND hwnd, UINT message, WPARAM wParam) {
    if (message == WM_PRINTCLIENT) {
        skin::PaintClientArea(w.kind, hwnd, reinterpret_cast<HDC>(wParam), StateOf(w));
        return 0;
    }
    const PaintDc dc(hwnd, wParam);
    skin::PaintClientArea(w.kind, hwnd, dc.get(), StateOf(w));
    return 0;
}

// Controls whose client area is the skin's: it paints it whole.
LRESULT ClientAreaMessage(SkinnedWindow& w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
        case WM_PRINTCLIENT: return PaintClient(w, hwnd, message, wParam);
        case WM_ERASEBKGND: return 1;  // the paint covers everything
        default: break;
    }
    const bool wasHot = w.hot;
    FollowHover(w, message, wParam);
    const LRESULT result = w.procedure.CallPrevious(hwnd, message, wParam, lParam);
    if (w.letGo) return result;  // gone, or no longer the skin's to paint
    if (w.hot != wasHot || MayChangeTheLook(message) || (w.kind == SkinKind::kUpDown && message == WM_MOUSEMOVE))
        RepaintNow(w);
    return result;
}

// Controls that paint their own client area: the skin draws over their
// frame (and a combo box's button) after they have painted.
LRESULT OverlayMessage(SkinnedWindow& w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool wasHot = w.hot;
    FollowHover(w, message, wParam);
    const LRESULT result = w.procedure.CallPrevious(hwnd, message, wParam, lParam);
    if (w.letGo) return result;  // gone, or no longer the skin's to paint
    const bool combo = w.kind == SkinKind::kComboBox;
    switch (message) {
        case WM_NCPAINT:
            if (!combo) RepaintNow(w);
            break;
        case WM_PAINT:  // into the DC it carries, if any, as the combo box itself did
            if (combo && wParam != 0) skin::PaintComboBoxOverlay(hwnd, reinterpret_cast<HDC>(wParam), StateOf(w));
            else if (combo) RepaintNow(w);
            break;
        case WM_PRINTCLIENT:
            if (combo) skin::PaintComboBoxOverlay(hwnd, reinterpret_cast<HDC>(wParam), StateOf(w));
            break;
        case WM_PRINT:
            if (!combo && (lParam & PRF_NONCLIENT))
                skin::PaintFrame(w.kind, hwnd, reinterpret_cast<HDC>(wParam), StateOf(w));
            break;
        default:
            if (w.hot != wasHot || MayChangeTheLook(message)) RepaintNow(w);
            break;
    }
    return result;
}

}  // namespace

LRESULT CALLBACK SkinWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SkinnedWindow* const w = Find(hwnd);
    if (w == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);  // not ours: cannot happen
    const CallUnderWay call(*w);
    if (message == WM_NCDESTROY) {
        const LRESULT result = w->procedure.CallPrevious(hwnd, message, wParam, lParam);
        LetGo(w);
        return result;
    }
    if (!w->active) return w->procedure.CallPrevious(hwnd, message, wParam, lParam);
    return skin::PaintsClientArea(w->kind) ? ClientAreaMessage(*w, hwnd, message, wParam, lParam)
                                           : OverlayMessage(*w, hwnd, message, wParam, lParam);
}

int32_t SetSkinStyle(int32_t style) {
    skinState.style = style;
    if (!IsSkinStyle(style)) return SwitchOff();
    SwitchOff();
    return SwitchOn();
}

}  // namespace runtime
