// The runtime's global hotkeys on X: each registration grabs its key on the
// root window, so that the X server hands every press of it to this
// program whichever window has the keyboard, and the press arrives as the
// label's feedback event. The identifiers and the rules are the Windows
// edition's (runtime/hotkey_rules.h); only the system calls differ.
//
// X counts CapsLock and NumLock as modifiers: a key is grabbed with each of
// their four combinations, so that it works whatever lock is on. A grab
// that another client holds fails with BadAccess; then the key is not
// registered at all, as RegisterHotKey refuses a key taken elsewhere.

#include <gdk/x11/gdkx.h>

#include "runtime/gtk/runtime_state.h"
#include "runtime/gtk/x11_keys.h"
#include "runtime/hotkey_rules.h"

namespace runtime {
namespace {

constexpr int kMaxHotkeys = 16;

struct Grab {
    unsigned keycode = 0;
    unsigned modifiers = 0;
    uint32_t id = 0;
};

class X11HotkeySystem final : public HotkeySystem {
public:
    bool ReplaceWindowProcedure(WindowHandle) override {
        GdkDisplay* const display = gdk_display_get_default();
        if (!GDK_IS_X11_DISPLAY(display)) return false;
        g_signal_connect(display, "xevent", G_CALLBACK(OnXEvent), this);
        return true;
    }

    bool RegisterHotKey(WindowHandle, uint32_t id, uint32_t flags, uint32_t keyCode) override {
        GdkDisplay* const display = gdk_display_get_default();
        if (!GDK_IS_X11_DISPLAY(display) || count_ == kMaxHotkeys) return false;
        Display* const x = gdk_x11_display_get_xdisplay(display);
        const KeySym keysym = KeysymOfVirtualKey(keyCode);
        const unsigned keycode = keysym != NoSymbol ? XKeysymToKeycode(x, keysym) : 0;
        if (keycode == 0) return false;
        const Grab grab = {keycode, X11Modifiers(flags), id};
        gdk_x11_display_error_trap_push(display);
        ForEachLockVariant(x, grab, [&](unsigned modifiers) {
            XGrabKey(x, static_cast<int>(keycode), modifiers, DefaultRootWindow(x), False, GrabModeAsync,
                     GrabModeAsync);
        });
        if (gdk_x11_display_error_trap_pop(display) != 0) {
            // Some combination is held elsewhere: none of ours stays.
            gdk_x11_display_error_trap_push(display);
            ForEachLockVariant(x, grab, [&](unsigned modifiers) {
                XUngrabKey(x, static_cast<int>(keycode), modifiers, DefaultRootWindow(x));
            });
            gdk_x11_display_error_trap_pop_ignored(display);
            return false;
        }
        grabs_[count_++] = grab;
        return true;
    }

    void SendFeedback(WindowHandle label, uint32_t id) override {
        const detail::Control* control = detail::FindControlByWidget(reinterpret_cast<GtkWidget*>(label));
        if (control != nullptr && control->unit->type == UnitType::kLabel)
            detail::RaiseEvent(control->events[Event::kFeedback], static_cast<int32_t>(id), 0);
    }

    void SetService(HotkeyService* service) { service_ = service; }

private:
    template <typename Action>
    static void ForEachLockVariant(Display* x, const Grab& grab, Action action) {
        const unsigned numLock = NumLockModifier(x);
        for (const unsigned locks : {0u, static_cast<unsigned>(LockMask), numLock, LockMask | numLock})
            action(grab.modifiers | locks);
    }

    // A press of a grabbed key, on the root window where the grab reports
    // it: the hotkey message, as Windows would post it.
    static gboolean OnXEvent(GdkX11Display* display, gpointer event, gpointer self) {
        const auto* e = static_cast<const XEvent*>(event);
        if (e->type != KeyPress) return FALSE;
        auto& system = *static_cast<X11HotkeySystem*>(self);
        Display* const x = gdk_x11_display_get_xdisplay(GDK_DISPLAY(display));
        if (e->xkey.window != DefaultRootWindow(x)) return FALSE;
        const unsigned modifiers = e->xkey.state & ~(LockMask | NumLockModifier(x)) & kHotkeyModifierMask;
        for (int i = 0; i < system.count_; ++i) {
            const Grab& grab = system.grabs_[i];
            if (grab.keycode != e->xkey.keycode || grab.modifiers != modifiers) continue;
            system.service_->OnWindowMessage(kHotkeyMessage, grab.id);
            return TRUE;
        }
        return FALSE;
    }

    HotkeyService* service_ = nullptr;
    Grab grabs_[kMaxHotkeys];
    int count_ = 0;
};

X11HotkeySystem hotkeySystem;
HotkeyService hotkeyService(hotkeySystem);

}  // namespace

int32_t RegisterGlobalHotkey(WindowHandle window, WindowHandle label, int32_t modifierCode, int32_t keyCode) {
    hotkeySystem.SetService(&hotkeyService);
    return hotkeyService.RegisterGlobalHotkey(window, label, modifierCode, keyCode);
}

}  // namespace runtime
