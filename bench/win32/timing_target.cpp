// A window that notes when each left-button press reaches it, to the
// tenth of a microsecond, so that a benchmark can see how evenly a clicker
// clicks. The counting window of the end-to-end test keeps milliseconds and
// rewrites a whole file per click: too coarse, and too slow at 100 clicks a
// second.
//
//   timing_target.exe FILE [X Y [WIDTH HEIGHT]]
//
// FILE gets one line per message, appended the moment it is handled:
//   F <ticks per second of the counter>   first, once
//   D <counter>   WM_LBUTTONDOWN
//   B <counter>   WM_LBUTTONDBLCLK
//   U <counter>   WM_LBUTTONUP
// The counter is QueryPerformanceCounter, read on entry to the window
// procedure. Each line is written straight through (no buffer in between),
// so a reader that polls the file's length sees every message handled so
// far; it must leave alone a last line without its newline.
//
// The class has no CS_DBLCLKS, so every press should come as
// WM_LBUTTONDOWN; a double-click is noted all the same, since a reader
// that missed one would count one click too few. Nothing is repainted per
// click: the target should cost the clicking as little as it can.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

HANDLE g_file = INVALID_HANDLE_VALUE;

void WriteLine(char kind, LONGLONG value) {
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%c %lld\n", kind, value);
    if (length <= 0) return;
    DWORD written = 0;
    WriteFile(g_file, line, static_cast<DWORD>(length), &written, nullptr);
}

void Note(char kind) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    WriteLine(kind, now.QuadPart);
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        Note('D');
        return 0;
    case WM_LBUTTONDBLCLK:
        Note('B');
        return 0;
    case WM_LBUTTONUP:
        Note('U');
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_INFOBK + 1)));
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, "timing target", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

int ArgInt(char** argv, int argc, int index, int fallback) {
    return index < argc ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: timing_target FILE [X Y [WIDTH HEIGHT]]\n");
        return 2;
    }
    g_file = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (g_file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "timing_target: cannot create %s\n", argv[1]);
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    WriteLine('F', frequency.QuadPart);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = "TimingTargetWindow";
    if (!RegisterClassA(&wc)) return 1;

    // A popup: the whole window is client area, so any point in it counts.
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "timing target", WS_POPUP | WS_BORDER, ArgInt(argv, argc, 2, 20),
                                ArgInt(argv, argc, 3, 20), ArgInt(argv, argc, 4, 200), ArgInt(argv, argc, 5, 120),
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    CloseHandle(g_file);
    return 0;
}
