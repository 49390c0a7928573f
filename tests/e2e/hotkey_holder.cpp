// Takes bare F5 as a global hotkey before the clicker starts, the way some
// other program on the desktop might, and counts the presses it is given.
//
//   hotkey_holder.exe STATE_FILE [X Y [LIFETIME_SECONDS]]
//
// STATE_FILE gets key=value lines, replaced whole (write aside, then
// rename) at start and after every WM_HOTKEY:
//   registered=1 or 0   whether RegisterHotKey took bare F5
//   error=N             GetLastError() of a refused registration, else 0
//   hotkeys=N           WM_HOTKEY messages received
//   end=1
// The small window at X, Y (class HotkeyHolderWindow) is only there to be
// seen and closed: it closes on WM_CLOSE, and on its own after
// LIFETIME_SECONDS (default 120) so that it never outlives the test that
// started it by much, even if that test could not end it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kHotkeyId = 1;
constexpr UINT_PTR kLifetimeTimer = 1;

std::string g_path;
std::string g_tempPath;
bool g_registered = false;
DWORD g_error = 0;
unsigned g_hotkeys = 0;

void WriteState() {
    FILE* f = std::fopen(g_tempPath.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "registered=%d\nerror=%lu\nhotkeys=%u\nend=1\n", g_registered ? 1 : 0,
                 static_cast<unsigned long>(g_error), g_hotkeys);
    std::fclose(f);
    MoveFileExA(g_tempPath.c_str(), g_path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK HolderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_HOTKEY:
        if (wp == kHotkeyId) {
            ++g_hotkeys;
            WriteState();
        }
        return 0;
    case WM_TIMER:
        if (wp == kLifetimeTimer) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (g_registered) UnregisterHotKey(hwnd, kHotkeyId);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hotkey_holder STATE_FILE [X Y [LIFETIME_SECONDS]]\n");
        return 2;
    }
    g_path = argv[1];
    g_tempPath = g_path + ".part";
    const int x = argc > 3 ? std::atoi(argv[2]) : 0;
    const int y = argc > 3 ? std::atoi(argv[3]) : 0;
    const int lifetime = argc > 4 ? std::atoi(argv[4]) : 120;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HolderProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    wc.lpszClassName = "HotkeyHolderWindow";
    if (!RegisterClassA(&wc)) return 1;
    HWND hwnd = CreateWindowExA(0, "HotkeyHolderWindow", "hotkey holder", WS_POPUP | WS_BORDER, x, y, 120, 30,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;

    g_registered = RegisterHotKey(hwnd, kHotkeyId, 0, VK_F5) != FALSE;
    g_error = g_registered ? 0 : GetLastError();
    SetTimer(hwnd, kLifetimeTimer, static_cast<UINT>(lifetime) * 1000u, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    WriteState();

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
