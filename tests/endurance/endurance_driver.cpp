// Drives a running clicker.exe for a long time from inside Wine and counts
// what arrives: a window of its own under the cursor takes the clicks, the
// clicker is started and stopped with the global keys and its buttons, and
// its status line is read after every change.
//
//   endurance_driver.exe REPORT_FILE CLICKS CYCLES
//
// 1. Types the delay 1 (the platform's shortest timer) into the clicker's
//    box, starts it with F5, waits for CLICKS presses, reading the clicker's
//    handle count after the first thousand and at the end, and stops it
//    with F6.
// 2. CYCLES times, with the delay 10: starts (F5, then the 开始 button by
//    turns) and stops (F6, then 停止), and checks each time that the status
//    line says on exactly while clicks arrive.
// 3. Puts hostile delay texts into the box (64 KiB of digits, bytes that are
//    no GBK, control characters, a lone lead byte at the end) and checks
//    that each starts or stops the clicking as the delay rules say, with the
//    clicker's own conversion as the judge. Times the box and the start.
// 4. Starts once more and closes the clicker's window while it clicks.
//
// REPORT_FILE gets key=value lines as it goes (replaced whole each time),
// ending with end=1. Exit code 0 when it could carry everything out; the
// checks themselves are judged from the report.

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clicker/delay_conversion.h"

namespace {

constexpr int kStartId = 100, kStopId = 110, kDelayBoxId = 120, kStatusId = 150;
const char kStatusOn[] = "\xB5\xB1\xC7\xB0\xD7\xB4\xCC\xAC\xA3\xBA\xBF\xAA\xC6\xF4";   // 当前状态：开启
const char kStatusOff[] = "\xB5\xB1\xC7\xB0\xD7\xB4\xCC\xAC\xA3\xBA\xB9\xD8\xB1\xD5";  // 当前状态：关闭

struct Counts {
    unsigned down = 0;
    unsigned up = 0;
    unsigned doubleClicks = 0;
} counts;

std::string report;
std::string reportPath;

void Note(const std::string& line) {
    report += line + "\n";
    const std::string part = reportPath + ".part";
    if (FILE* f = std::fopen(part.c_str(), "wb")) {
        std::fputs(report.c_str(), f);
        std::fclose(f);
        MoveFileExA(part.c_str(), reportPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_LBUTTONDOWN: ++counts.down; return 0;
        case WM_LBUTTONDBLCLK: ++counts.down, ++counts.doubleClicks; return 0;
        case WM_LBUTTONUP: ++counts.up; return 0;
        default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps until the condition holds or the limit passes; returns the condition.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (condition()) return true;
        if (GetTickCount() - start >= limitMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

std::string TextOf(HWND hwnd) {
    char text[128] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

void PressKey(BYTE key) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

// What the clicker holds: its handles and its memory, read from outside.
struct Holdings {
    DWORD handles = 0;
    SIZE_T workingSet = 0;
    SIZE_T privateBytes = 0;
};

// The process's handles, counted in the system's table of all handles:
// Wine answers GetProcessHandleCount for another process with 0.
DWORD CountHandles(DWORD pid) {
    using QuerySystem = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return 0;
    struct Entry {  // SYSTEM_HANDLE_ENTRY, 32-bit layout
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        void* object;
        ULONG access;
    };
    constexpr int kSystemHandleInformation = 16;
    for (ULONG size = 1 << 16; size <= (1u << 26); size *= 2) {
        auto* buffer = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, size));
        if (buffer == nullptr) return 0;
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer, size, &needed);
        DWORD count = 0;
        const bool done = status >= 0;
        if (done) {
            const ULONG entries = *reinterpret_cast<ULONG*>(buffer);
            const auto* entry = reinterpret_cast<const Entry*>(buffer + sizeof(ULONG_PTR));
            for (ULONG i = 0; i < entries; ++i) count += entry[i].ownerPid == pid;
        }
        HeapFree(GetProcessHeap(), 0, buffer);
        if (done) return count;
    }
    return 0;
}

Holdings HoldingsOf(HANDLE process) {
    Holdings h;
    h.handles = CountHandles(GetProcessId(process));
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        h.workingSet = memory.WorkingSetSize;
        h.privateBytes = memory.PagefileUsage;
    }
    return h;
}

void NoteHoldings(const char* when, const Holdings& h) {
    Note(std::string("handles_") + when + "=" + std::to_string(h.handles));
    Note(std::string("working_set_") + when + "=" + std::to_string(h.workingSet));
    Note(std::string("private_bytes_") + when + "=" + std::to_string(h.privateBytes));
}

struct Clicker {
    HWND window = nullptr;
    HWND start = nullptr, stop = nullptr, box = nullptr, status = nullptr;
    HANDLE process = nullptr;

    bool StatusIs(const char* text) const { return TextOf(status) == text; }
    void Start(bool byKey) const {
        if (byKey) PressKey(VK_F5);
        else SendMessageTimeoutA(start, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 30000, nullptr);
    }
    void Stop(bool byKey) const {
        if (byKey) PressKey(VK_F6);
        else SendMessageTimeoutA(stop, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    }
    // The edit box takes its time over a long text (its own cost grows with
    // the square of the length): wait for it.
    void SetDelay(const char* text) const {
        SendMessageTimeoutA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 60000, nullptr);
    }
};

// The clicker's window once it is up: visible, with its controls. (It is
// found by its class as soon as it is created, before its controls exist.)
bool FindClicker(Clicker& c) {
    const bool up = PumpUntil(
        [&] {
            c.window = FindWindowA("ClickerWindow", nullptr);
            if (c.window == nullptr || !IsWindowVisible(c.window)) return false;
            c.start = GetDlgItem(c.window, kStartId);
            c.stop = GetDlgItem(c.window, kStopId);
            c.box = GetDlgItem(c.window, kDelayBoxId);
            c.status = GetDlgItem(c.window, kStatusId);
            return c.start && c.stop && c.box && c.status;
        },
        30000);
    if (!up) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(c.window, &pid);
    c.process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, pid);
    return c.process != nullptr;
}

// Presses that arrive within the limit after a start, or none after a stop.
bool ClicksArrive(unsigned atLeast, DWORD limitMs) {
    const unsigned base = counts.down;
    return PumpUntil([&] { return counts.down >= base + atLeast; }, limitMs);
}

bool NoClicksFor(DWORD ms) {
    PumpFor(60);  // a press already on its way when the stop came
    const unsigned base = counts.down;
    PumpFor(ms);
    return counts.down == base;
}

void LongRun(const Clicker& c, unsigned clicks) {
    c.SetDelay("1");
    c.Start(true);
    const DWORD started = GetTickCount();
    bool early = false;
    const bool reached = PumpUntil(
        [&] {
            if (!early && counts.down >= 1000) {
                early = true;
                NoteHoldings("at_1000", HoldingsOf(c.process));
            }
            return counts.down >= clicks;
        },
        clicks * 100 + 30000);
    const DWORD elapsed = GetTickCount() - started;
    NoteHoldings("at_end", HoldingsOf(c.process));
    Note("long_run_reached=" + std::to_string(reached ? 1 : 0));
    Note("long_run_ms=" + std::to_string(elapsed));
    c.Stop(true);
    PumpUntil([&] { return c.StatusIs(kStatusOff); }, 5000);
    const bool quiet = NoClicksFor(300);
    PumpFor(100);
    Note("long_run_down=" + std::to_string(counts.down));
    Note("long_run_up=" + std::to_string(counts.up));
    Note("long_run_double=" + std::to_string(counts.doubleClicks));
    Note("long_run_quiet_after_stop=" + std::to_string(quiet ? 1 : 0));
}

void Cycles(const Clicker& c, unsigned cycles) {
    c.SetDelay("10");
    unsigned mismatches = 0;
    std::string first;
    for (unsigned i = 0; i < cycles; ++i) {
        const bool byKey = i % 2 == 0;
        c.Start(byKey);
        const bool on = PumpUntil([&] { return c.StatusIs(kStatusOn); }, 3000);
        const bool clicking = ClicksArrive(2, 3000);
        c.Stop(byKey);
        const bool off = PumpUntil([&] { return c.StatusIs(kStatusOff); }, 3000);
        const bool quiet = NoClicksFor(60);
        if (!(on && clicking && off && quiet)) {
            ++mismatches;
            if (first.empty())
                first = "cycle " + std::to_string(i) + (byKey ? " keys" : " buttons") + ": on=" + std::to_string(on) +
                        " clicking=" + std::to_string(clicking) + " off=" + std::to_string(off) +
                        " quiet=" + std::to_string(quiet);
        }
    }
    Note("cycles=" + std::to_string(cycles));
    Note("cycle_mismatches=" + std::to_string(mismatches));
    Note("first_mismatch=" + first);
    PumpFor(100);
    Note("cycles_down=" + std::to_string(counts.down));
    Note("cycles_up=" + std::to_string(counts.up));
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// What the box holds now, whole, however long.
std::string BoxText(HWND box) {
    DWORD_PTR length = 0;
    SendMessageTimeoutA(box, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 60000, &length);
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(box, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 60000,
                        &copied);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void HostileTexts(const Clicker& c) {
    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"zeros_then_40", std::string(65536 - 2, '0') + "40"},
        {"nines", std::string(65536, '9')},
        {"not_gbk_then_30", "\x80\xFF\x81\x20" "30"},
        {"control_characters", "\x01\x02\x1B" "25"},
        {"tab_then_35", "\t35"},
        {"lone_lead_byte_at_end", "45\xA3"},
        {"full_width_then_lone_lead", "\xA3\xB2\xA3\xB0\x81"},  // full-width 20, then a lead byte alone
    };
    unsigned wrong = 0;
    std::string first;
    for (const auto& t : texts) {
        c.Stop(true);
        PumpUntil([&] { return c.StatusIs(kStatusOff); }, 3000);
        NoClicksFor(60);
        const LARGE_INTEGER beforeSet = Now();
        c.SetDelay(t.text.c_str());
        const LARGE_INTEGER afterSet = Now();
        const std::string held = BoxText(c.box);  // the box's rules (one line) may have changed it
        const LARGE_INTEGER afterRead = Now();
        const int32_t period = clicker::TruncateToPeriod(clicker::TextToNumber(held.c_str()));
        const LARGE_INTEGER beforeStart = Now();
        c.Start(false);
        const LARGE_INTEGER afterStart = Now();
        const bool clicks = period > 0;
        const bool status = PumpUntil([&] { return c.StatusIs(clicks ? kStatusOn : kStatusOff); }, 3000);
        const bool behaved = clicks ? ClicksArrive(3, 3000) : NoClicksFor(300);
        Note(std::string("hostile_") + t.name + "=period " + std::to_string(period) + " length " +
             std::to_string(held.size()) + (status && behaved ? " ok" : " WRONG") + " set_ms " +
             std::to_string(Milliseconds(beforeSet, afterSet)) + " read_ms " +
             std::to_string(Milliseconds(afterSet, afterRead)) + " start_ms " +
             std::to_string(Milliseconds(beforeStart, afterStart)));
        if (!(status && behaved)) {
            ++wrong;
            if (first.empty()) first = t.name;
        }
    }
    c.Stop(true);
    PumpUntil([&] { return c.StatusIs(kStatusOff); }, 3000);
    Note("hostile_texts=" + std::to_string(std::size(texts)));
    Note("hostile_wrong=" + std::to_string(wrong));
    Note("hostile_first_wrong=" + first);
}

void CloseWhileClicking(const Clicker& c) {
    c.SetDelay("10");
    c.Start(true);
    const bool clicking = ClicksArrive(3, 3000);
    PostMessageA(c.window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(c.process, 10000) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(c.process, &code);
    const bool quiet = NoClicksFor(500);
    Note("close_clicking_before=" + std::to_string(clicking ? 1 : 0));
    Note("close_ended=" + std::to_string(ended ? 1 : 0));
    Note("close_exit_code=" + std::to_string(code));
    Note("close_quiet_after=" + std::to_string(quiet ? 1 : 0));
    Note("final_down=" + std::to_string(counts.down));
    Note("final_up=" + std::to_string(counts.up));
    Note("lbutton_down=" + std::to_string((GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: endurance_driver REPORT_FILE CLICKS CYCLES\n");
        return 2;
    }
    reportPath = argv[1];
    const unsigned clicks = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const unsigned cycles = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));

    // The target, clear of the clicker's centred window on any usual screen.
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;  // a fast second click may come as a double-click: count it as a press
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "EnduranceTarget";
    RegisterClassA(&wc);
    const HWND target = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "endurance target", WS_POPUP | WS_BORDER, 20,
                                        20, 200, 120, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(target, SW_SHOWNOACTIVATE);
    Pump();

    Clicker clicker;
    if (!FindClicker(clicker)) {
        Note("found=0");
        Note("end=1");
        return 1;
    }
    Note("found=1");
    SetCursorPos(120, 80);  // the middle of the target: every click lands there
    PumpFor(200);

    LongRun(clicker, clicks);
    Cycles(clicker, cycles);
    HostileTexts(clicker);
    CloseWhileClicking(clicker);
    Note("end=1");
    DestroyWindow(target);
    return 0;
}
