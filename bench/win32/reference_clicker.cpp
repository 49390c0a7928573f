// The least a clicker can do under the same system: a SetTimer timer of the
// given period and, at each of its ticks, the same five calls clicker.exe
// makes. Nothing else: no controls, no hotkeys, no runtime of ours. What
// clicker.exe adds to its rhythm and its cost shows against this.
//
//   reference_clicker.exe PERIOD_MS CLICKS
//
// Starts clicking at once, wherever the cursor is, and ends by itself after
// CLICKS ticks. Ending by itself matters: a process killed between its
// press and its release would leave the button held for the whole desktop.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT_PTR kTimerId = 1;
long g_ticksLeft = 0;

// As clicker.exe does: x from the first reading, y from the second.
void ClickTick() {
    POINT first;
    POINT second;
    const BOOL gotX = GetCursorPos(&first);
    const BOOL gotY = GetCursorPos(&second);
    if (!gotX || !gotY) return;
    const LONG x = first.x;
    const LONG y = second.y;
    SetCursorPos(x, y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, static_cast<DWORD>(x), static_cast<DWORD>(y), 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, static_cast<DWORD>(x), static_cast<DWORD>(y), 0, 0);
}

LRESULT CALLBACK ReferenceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId) {
        ClickTick();
        if (--g_ticksLeft <= 0) {
            KillTimer(hwnd, kTimerId);
            PostQuitMessage(0);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    const long period = argc == 3 ? std::atol(argv[1]) : 0;
    g_ticksLeft = argc == 3 ? std::atol(argv[2]) : 0;
    if (period <= 0 || g_ticksLeft <= 0) {
        std::fprintf(stderr, "usage: reference_clicker PERIOD_MS CLICKS\n");
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ReferenceProc;
    wc.hInstance = instance;
    wc.lpszClassName = "ReferenceClicker";
    if (!RegisterClassA(&wc)) return 1;
    // A message-only window: a timer needs a queue to tick into, not a
    // window on the screen.
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!hwnd || !SetTimer(hwnd, kTimerId, static_cast<UINT>(period), nullptr)) return 1;

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
    }
    return 0;
}
