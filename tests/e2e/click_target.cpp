// A plain window that counts the left-button presses and releases it gets,
// and notes the keys pressed while it has the keyboard, so that a test can
// see what synthesized clicks and keys really arrive.
//
//   click_target.exe COUNTS_FILE [X Y [WIDTH HEIGHT]]
//
// After every counted message the counts are written to COUNTS_FILE as
// key=value lines; the file is replaced whole (write aside, then rename), so
// a reader never sees half of it. The window class has no CS_DBLCLKS: every
// press must arrive as WM_LBUTTONDOWN, and a double-click message would mean
// the class set-up went wrong. The window closes on WM_CLOSE.
//
// keys=... lists every WM_KEYDOWN and WM_SYSKEYDOWN in order as its virtual
// key code, led by ctrl+, shift+ and alt+ for the modifiers held at the time
// (GetKeyState: the state as this message saw it, not as it is now). An
// auto-repeated key appears once per repeat.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Counts {
    unsigned down = 0;
    unsigned up = 0;
    unsigned doubleClicks = 0;
    unsigned otherButtons = 0;  // right and middle presses: never expected
    unsigned unpaired = 0;      // a press while held, or a release while not held
    bool held = false;
    DWORD startTick = 0;
    std::vector<DWORD> pressTicks;  // ms after start, capped below
    std::string keys;               // comma-separated, capped below
    unsigned keyCount = 0;
};

constexpr size_t kMaxPressTimes = 4000;
constexpr unsigned kMaxKeys = 2000;

Counts g_counts;
std::string g_path;
std::string g_tempPath;

void WriteCounts() {
    FILE* f = std::fopen(g_tempPath.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "ready=1\n");
    std::fprintf(f, "down=%u\nup=%u\n", g_counts.down, g_counts.up);
    std::fprintf(f, "dblclk=%u\nother=%u\n", g_counts.doubleClicks, g_counts.otherButtons);
    std::fprintf(f, "unpaired=%u\nheld=%d\n", g_counts.unpaired, g_counts.held ? 1 : 0);
    std::fprintf(f, "press_ms=");
    for (size_t i = 0; i < g_counts.pressTicks.size(); ++i) {
        std::fprintf(f, i ? ",%lu" : "%lu", static_cast<unsigned long>(g_counts.pressTicks[i]));
    }
    std::fprintf(f, "\nkeys=%s\n", g_counts.keys.c_str());
    std::fprintf(f, "end=1\n");
    std::fclose(f);
    // A reader polls the file; a rename keeps every version it sees whole.
    MoveFileExA(g_tempPath.c_str(), g_path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void OnPress() {
    ++g_counts.down;
    if (g_counts.held) ++g_counts.unpaired;
    g_counts.held = true;
    if (g_counts.pressTicks.size() < kMaxPressTimes) {
        g_counts.pressTicks.push_back(GetTickCount() - g_counts.startTick);
    }
}

void OnRelease() {
    ++g_counts.up;
    if (!g_counts.held) ++g_counts.unpaired;
    g_counts.held = false;
}

void OnKeyDown(WPARAM virtualKey) {
    if (g_counts.keyCount >= kMaxKeys) return;
    ++g_counts.keyCount;
    if (!g_counts.keys.empty()) g_counts.keys += ',';
    if (GetKeyState(VK_CONTROL) < 0) g_counts.keys += "ctrl+";
    if (GetKeyState(VK_SHIFT) < 0) g_counts.keys += "shift+";
    if (GetKeyState(VK_MENU) < 0) g_counts.keys += "alt+";
    g_counts.keys += std::to_string(static_cast<unsigned>(virtualKey));
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = CreateSolidBrush(RGB(200, 230, 255));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    char line[96];
    std::snprintf(line, sizeof line, "click target: down %u up %u", g_counts.down, g_counts.up);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, line, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        OnPress();
        break;
    case WM_LBUTTONUP:
        OnRelease();
        break;
    case WM_LBUTTONDBLCLK:
        ++g_counts.doubleClicks;
        break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        ++g_counts.otherButtons;
        break;
    case WM_KEYDOWN:
        OnKeyDown(wp);
        break;
    case WM_SYSKEYDOWN:
        // Noted, then left to the system: Alt+F4 and the menu keys keep
        // working as a test may expect of any window.
        OnKeyDown(wp);
        WriteCounts();
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_DESTROY:
        WriteCounts();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    WriteCounts();
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

int ArgInt(char** argv, int argc, int index, int fallback) {
    return index < argc ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: click_target COUNTS_FILE [X Y [WIDTH HEIGHT]]\n");
        return 2;
    }
    g_path = argv[1];
    g_tempPath = g_path + ".part";
    const int x = ArgInt(argv, argc, 2, 40);
    const int y = ArgInt(argv, argc, 3, 40);
    const int width = ArgInt(argv, argc, 4, 300);
    const int height = ArgInt(argv, argc, 5, 200);

    g_counts.startTick = GetTickCount();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = 0;  // no CS_DBLCLKS on purpose
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = "ClickTargetWindow";
    if (!RegisterClassA(&wc)) return 1;

    // A popup has no caption or frame to account for: the whole window rect
    // is client area, so any point inside it that the test aims at is ours.
    HWND hwnd = CreateWindowExA(0, "ClickTargetWindow", "click target", WS_POPUP | WS_BORDER, x, y, width, height,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    WriteCounts();

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
