#pragma once
// Move-only owners of the system objects that the runtime and its
// facilities create: each gives its object back to the system exactly once,
// when it goes out of scope or is reset, and none can be copied.

#include <windows.h>

namespace runtime {

// Owns one handle and releases it with Traits::Release.
template <typename Handle, typename Traits>
class UniqueHandle {
public:
    constexpr UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Gives up ownership without releasing.
    Handle release() {
        const Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset(Handle handle = nullptr) {
        const Handle old = handle_;
        handle_ = handle;
        if (old != nullptr && old != handle) Traits::Release(old);
    }

private:
    Handle handle_ = nullptr;
};

struct GdiObjectTraits {
    static void Release(HGDIOBJ object) { DeleteObject(object); }
};
struct IconTraits {
    static void Release(HICON icon) { DestroyIcon(icon); }
};
struct MemoryDcTraits {
    static void Release(HDC dc) { DeleteDC(dc); }
};

// A brush, pen, font, bitmap or region that this code created.
template <typename Handle>
using GdiObject = UniqueHandle<Handle, GdiObjectTraits>;
using Brush = GdiObject<HBRUSH>;
using Icon = UniqueHandle<HICON, IconTraits>;
// A DC of this code's own, from CreateCompatibleDC.
using MemoryDc = UniqueHandle<HDC, MemoryDcTraits>;

// A window's DC from GetDC, or of the whole window, frame included, from
// GetWindowDC; released with ReleaseDC.
class WindowDc {
public:
    enum Area { kClient, kWholeWindow };
    explicit WindowDc(HWND hwnd, Area area = kClient)
        : hwnd_(hwnd), dc_(area == kWholeWindow ? GetWindowDC(hwnd) : GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// The DC that a WM_PAINT paints into: the one its wParam carries, as the
// system's own controls take it, or else BeginPaint's, ended with EndPaint.
class PaintDc {
public:
    PaintDc(HWND hwnd, WPARAM wParam) : hwnd_(hwnd), given_(reinterpret_cast<HDC>(wParam)) {
        if (given_ == nullptr) begun_ = BeginPaint(hwnd, &paint_);
    }
    ~PaintDc() {
        if (begun_ != nullptr) EndPaint(hwnd_, &paint_);
    }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC get() const { return given_ != nullptr ? given_ : begun_; }

private:
    HWND hwnd_;
    HDC given_;
    HDC begun_ = nullptr;
    PAINTSTRUCT paint_{};
};

// An object selected into a DC for a scope; the one it replaced is put back.
class DcSelection {
public:
    DcSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~DcSelection() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    DcSelection(const DcSelection&) = delete;
    DcSelection& operator=(const DcSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// The whole state of a DC (objects, colours, modes) kept for a scope.
class SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~SavedDc() {
        if (saved_ != 0) RestoreDC(dc_, saved_);
    }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

private:
    HDC dc_;
    int saved_;
};

// A window procedure put in front of a window's own. Messages that it does
// not keep go on through CallPrevious.
//
// Removing it gives the window its procedure back only while this one is
// still in front: a procedure put in front of it later would otherwise be
// cut out of the chain. Then Remove says so and the subclass stays in
// place; its procedure goes on being called, so its owner must keep it
// until the window is destroyed.
class WindowSubclass {
public:
    WindowSubclass() = default;
    WindowSubclass(HWND hwnd, WNDPROC procedure)
        : hwnd_(hwnd),
          procedure_(procedure),
          previous_(reinterpret_cast<WNDPROC>(SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(procedure)))) {
        if (previous_ == nullptr) hwnd_ = nullptr;  // not in place
    }
    ~WindowSubclass() { Remove(); }
    WindowSubclass(WindowSubclass&& other) noexcept { *this = static_cast<WindowSubclass&&>(other); }
    WindowSubclass& operator=(WindowSubclass&& other) noexcept {
        if (this != &other) {
            Remove();
            hwnd_ = other.hwnd_;
            procedure_ = other.procedure_;
            previous_ = other.previous_;
            other.hwnd_ = nullptr;
        }
        return *this;
    }
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    bool installed() const { return hwnd_ != nullptr; }
    HWND window() const { return hwnd_; }
    WNDPROC previous() const { return previous_; }

    LRESULT CallPrevious(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const {
        return CallWindowProcA(previous_, hwnd, message, wParam, lParam);
    }

    // True when nothing of this subclass is left in the window's chain:
    // given back, never installed, or the window is gone.
    bool Remove() {
        if (hwnd_ == nullptr) return true;
        if (IsWindow(hwnd_)) {
            if (reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd_, GWL_WNDPROC)) != procedure_) return false;
            SetWindowLongA(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG>(previous_));
        }
        hwnd_ = nullptr;
        return true;
    }

private:
    HWND hwnd_ = nullptr;
    WNDPROC procedure_ = nullptr;
    WNDPROC previous_ = nullptr;
};

// A hook on the calling thread.
class WindowsHook {
public:
    WindowsHook() = default;
    WindowsHook(int kind, HOOKPROC procedure)
        : hook_(SetWindowsHookExA(kind, procedure, nullptr, GetCurrentThreadId())) {}
    ~WindowsHook() { Remove(); }
    WindowsHook(WindowsHook&& other) noexcept : hook_(other.hook_) { other.hook_ = nullptr; }
    WindowsHook& operator=(WindowsHook&& other) noexcept {
        if (this != &other) {
            Remove();
            hook_ = other.hook_;
            other.hook_ = nullptr;
        }
        return *this;
    }
    WindowsHook(const WindowsHook&) = delete;
    WindowsHook& operator=(const WindowsHook&) = delete;

    bool installed() const { return hook_ != nullptr; }
    HHOOK get() const { return hook_; }

    // UnhookWindowsHookEx's result; FALSE when no hook was installed.
    BOOL Remove() {
        if (hook_ == nullptr) return FALSE;
        const BOOL removed = UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
        return removed;
    }

private:
    HHOOK hook_ = nullptr;
};

}  // namespace runtime
