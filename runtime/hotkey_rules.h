#pragma once
// The runtime's global hotkey service, free of Windows: which identifier
// each registration gets, which system modifier flags a modifier code
// stands for, and which hotkey messages are told to the label. The system
// calls it makes go through HotkeySystem; the Win32 side is thin.

#include <cstdint>

#include "runtime/window_description.h"

namespace runtime {

// The system's numbers, restated so that the rules build on any host. The
// Win32 side checks each against windows.h.
inline constexpr uint32_t kHotkeyMessage = 0x0312;  // WM_HOTKEY
inline constexpr uint32_t kHotkeyAlt = 1;           // MOD_ALT
inline constexpr uint32_t kHotkeyControl = 2;       // MOD_CONTROL
inline constexpr uint32_t kHotkeyShift = 4;         // MOD_SHIFT
// The n-th registration attempt of the process gets this plus n.
inline constexpr uint32_t kHotkeyIdBase = 33000;

// The system's modifier flags for the service's own modifier codes: 1 Ctrl,
// 2 Shift, 4 Alt and their sums up to 6; any other code is passed on as the
// flags themselves.
uint32_t HotkeyModifierFlags(int32_t code);

// The system calls of the service.
class HotkeySystem {
public:
    // Puts the service's window procedure in front of the window's own;
    // false when the system refused, so that it is not in place.
    virtual bool ReplaceWindowProcedure(WindowHandle window) = 0;
    virtual bool RegisterHotKey(WindowHandle window, uint32_t id, uint32_t flags, uint32_t keyCode) = 0;
    // The label's feedback message with the identifier as its first
    // parameter and 0 as its second; returns once the label has handled it.
    virtual void SendFeedback(WindowHandle label, uint32_t id) = 0;

protected:
    constexpr HotkeySystem() = default;
    ~HotkeySystem() = default;
    HotkeySystem(const HotkeySystem&) = default;
    HotkeySystem& operator=(const HotkeySystem&) = default;
};

// One for the whole process. Identifiers are counted for the process, not
// per window; the window procedure is replaced on the first registration
// only, whatever window later ones pass; the target label is replaced by
// every registration.
class HotkeyService {
public:
    explicit constexpr HotkeyService(HotkeySystem& system) : system_(system) {}
    HotkeyService(const HotkeyService&) = delete;
    HotkeyService& operator=(const HotkeyService&) = delete;

    // The identifier on success, 0 when the system refused the hotkey. A
    // refused attempt still uses up its identifier and changes nothing else.
    int32_t RegisterGlobalHotkey(WindowHandle window, WindowHandle label, int32_t modifierCode, int32_t keyCode);

    // A message reached the window procedure put in front: a hotkey message
    // with one of the identifiers handed out so far is told to the label
    // first. The caller then passes every message on, that one included.
    void OnWindowMessage(uint32_t message, uintptr_t wParam);

    uint32_t Attempts() const { return attempts_; }
    uint32_t LastId() const { return lastId_; }
    WindowHandle TargetLabel() const { return targetLabel_; }
    bool ProcedureInPlace() const { return procedureInPlace_; }

private:
    HotkeySystem& system_;
    uint32_t attempts_ = 0;
    uint32_t lastId_ = 0;
    WindowHandle targetLabel_ = 0;
    bool procedureInPlace_ = false;
};

}  // namespace runtime
