// Reports what another process's top-level window looks like from outside,
// as key=value lines on stdout, for the end-to-end test to compare.
//
//   window_probe.exe [--class NAME] [--hwnd HANDLE] [--wait SECONDS]
//                    [--gone SECONDS] [--all] [--close-box] [--cwd]
//                    [--feedback ID] [--redraw N] [--close]
//
//   --class NAME     window class to look for (default ClickerWindow)
//   --hwnd HANDLE    that window (hex, as hwnd= prints it), when it is a
//                    visible one of the class; else the topmost such window
//   --wait SECONDS   keep looking for a visible window that long
//   --gone SECONDS   wait until no such window exists; prints gone=1 or 0
//   --all            only list the visible windows of the class, top first:
//                    windows=N, then window.I.hwnd= and window.I.pid= for
//                    I from 0 (pid: the Windows process id, not Wine's Unix one)
//   --close-box      also report where the caption's close box is
//   --cwd            also report the working directory of the window's process
//   --feedback ID    after reporting, send the status label (child 150) the
//                    clicker's feedback message (32885) with wParam ID,
//                    lParam 0, as any other program could; prints
//                    feedback_sent=1 or 0
//   --redraw N       after reporting, have every child repaint itself N
//                    times, frame and background included, each time at
//                    once (RedrawWindow with RDW_UPDATENOW); prints
//                    redrawn=COUNT, the calls that succeeded
//   --close          post WM_CLOSE to the window after reporting it
//
// focus=ID is the control ID of the window thread's focus (0: none, or a
// window that is no child); syscolor.btnface= and syscolor.window= are the
// system's button face and window colours as R,G,B, which the clicker's
// own painting uses as well.
//
// close_box=X,Y is the centre of the caption's close box in screen pixels,
// found by asking the window itself (WM_NCHITTEST) where HTCLOSE lies: the
// caption is drawn by whoever decorates the window, and the window's own
// answer is what a real click there will get.
//
// Texts are GBK in the program; they are printed converted to UTF-8
// (key=...) and as the raw bytes in hex (key_hex=...), so a mangled
// conversion cannot hide a wrong byte. The working directory is UTF-16 in
// the process: cwd=... is UTF-8 and cwd_hex=... its UTF-16 code units, four
// hex digits each. Exit code: 0 found (or gone with
// --gone), 1 not found (or still there), 2 bad arguments.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Utf8FromGbk(const std::string& gbk) {
    if (gbk.empty()) return {};
    const int wideLen = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLen), L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), wideLen);
    const int len = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLen, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLen, out.data(), len, nullptr, nullptr);
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

// WM_GETTEXT is marshalled across processes, and unlike GetWindowTextA it
// reaches controls such as the edit box that keep their text themselves. A
// hung target falls back to the text the system stores for the window.
std::string WindowText(HWND hwnd, const char*& source) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
        std::vector<char> buf(length + 2, '\0');
        DWORD_PTR copied = 0;
        if (SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG,
                                2000, &copied)) {
            source = "message";
            return std::string(buf.data(), std::strlen(buf.data()));
        }
    }
    char buf[512] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    source = "stored";
    return buf;
}

std::string ClassOf(HWND hwnd) {
    char buf[256] = {};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

void PrintText(const std::string& key, const std::string& gbk) {
    std::printf("%s=%s\n%s_hex=%s\n", key.c_str(), Utf8FromGbk(gbk).c_str(), key.c_str(), Hex(gbk).c_str());
}

void PrintRect(const std::string& key, const RECT& r) {
    std::printf("%s=%ld,%ld,%ld,%ld\n", key.c_str(), r.left, r.top, r.right, r.bottom);
}

struct FindState {
    const char* className;
    std::vector<HWND> found;  // top of the z-order first
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM lp) {
    auto* state = reinterpret_cast<FindState*>(lp);
    if (ClassOf(hwnd) == state->className && IsWindowVisible(hwnd)) state->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> VisibleTopLevels(const char* className) {
    FindState state{className, {}};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

// wanted == nullptr: the topmost visible window of the class.
HWND FindVisibleTopLevel(const char* className, HWND wanted) {
    const std::vector<HWND> all = VisibleTopLevels(className);
    if (!wanted) return all.empty() ? nullptr : all.front();
    return std::find(all.begin(), all.end(), wanted) != all.end() ? wanted : nullptr;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::string HandleText(HWND hwnd) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(hwnd)));
    return buf;
}

void ReportAll(const char* className) {
    const std::vector<HWND> all = VisibleTopLevels(className);
    std::printf("windows=%u\n", static_cast<unsigned>(all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        std::printf("window.%u.hwnd=%s\n", static_cast<unsigned>(i), HandleText(all[i]).c_str());
        std::printf("window.%u.pid=%lu\n", static_cast<unsigned>(i), static_cast<unsigned long>(ProcessOf(all[i])));
    }
}

// Child 150 is the clicker's status label, and 32885 the message with which
// the label hands the program an identifier to act on. Sent, not posted,
// so that the label has acted on it by the time the probe ends.
constexpr int kStatusLabelId = 150;
constexpr UINT kLabelFeedbackMessage = 32885;

void SendFeedback(HWND hwnd, WPARAM id) {
    const HWND label = GetDlgItem(hwnd, kStatusLabelId);
    DWORD_PTR result = 0;
    const bool sent = label && SendMessageTimeoutA(label, kLabelFeedbackMessage, id, 0, SMTO_ABORTIFHUNG, 5000,
                                                   &result);
    std::printf("feedback_sent=%d\n", sent ? 1 : 0);
}

void ReportChild(HWND parent, HWND child, int order) {
    const long id = GetDlgCtrlID(child);
    const std::string prefix = "child." + std::to_string(id) + ".";
    RECT screen;
    GetWindowRect(child, &screen);
    RECT inParent = screen;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&inParent), 2);
    const char* source = "";
    const std::string text = WindowText(child, source);
    std::printf("%sorder=%d\n", prefix.c_str(), order);
    std::printf("%sclass=%s\n", prefix.c_str(), ClassOf(child).c_str());
    PrintRect(prefix + "rect", screen);
    PrintRect(prefix + "client_rect", inParent);
    std::printf("%svisible=%d\n", prefix.c_str(), IsWindowVisible(child) ? 1 : 0);
    std::printf("%senabled=%d\n", prefix.c_str(), IsWindowEnabled(child) ? 1 : 0);
    std::printf("%sstyle=0x%08lX\n", prefix.c_str(), static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)));
    std::printf("%sexstyle=0x%08lX\n", prefix.c_str(), static_cast<unsigned long>(GetWindowLongA(child, GWL_EXSTYLE)));
    PrintText(prefix + "text", text);
    std::printf("%stext_source=%s\n", prefix.c_str(), source);
}

bool HitsClose(HWND hwnd, LONG x, LONG y) {
    DWORD_PTR hit = HTNOWHERE;
    const LPARAM point = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
    if (!SendMessageTimeoutA(hwnd, WM_NCHITTEST, 0, point, SMTO_ABORTIFHUNG, 2000, &hit)) return false;
    return hit == HTCLOSE;
}

void ReportCloseBox(HWND hwnd, const RECT& rect, LONG clientTop) {
    RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    // The caption lies between the top of the window and the client area;
    // the close box is in its right half.
    for (LONG y = rect.top; y < clientTop; ++y) {
        for (LONG x = rect.right - 1; x >= (rect.left + rect.right) / 2; --x) {
            if (!HitsClose(hwnd, x, y)) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    if (box.left > box.right) {
        std::printf("close_box=none\n");
        return;
    }
    PrintRect("close_box_rect", box);
    std::printf("close_box=%ld,%ld\n", (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

// The few NT structures the working directory is read through, declared
// with the 32-bit layout (as in Wine's winternl.h): the PEB holds the
// process parameters pointer at 0x10, and the parameters begin with nine
// 32-bit fields before CurrentDirectory, whose first member is its DosPath.
struct BasicInformation {
    LONG exitStatus;
    DWORD pebAddress;
    DWORD affinityMask;
    LONG basePriority;
    DWORD processId;
    DWORD parentProcessId;
};
struct RemoteUnicodeString {
    USHORT length;  // bytes
    USHORT maximumLength;
    DWORD buffer;
};
constexpr DWORD kPebProcessParameters = 0x10;
constexpr DWORD kParametersCurrentDirectory = 0x24;
static_assert(sizeof(BasicInformation) == 24 && sizeof(RemoteUnicodeString) == 8, "32-bit layout");

using QueryInformationProcess = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);

bool ReadRemote(HANDLE process, DWORD address, void* out, SIZE_T size) {
    SIZE_T read = 0;
    return ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<UINT_PTR>(address)), out, size,
                             &read) && read == size;
}

// Read from outside, so that what the program did to its own working
// directory shows, not what a child of ours would inherit. Prints
// cwd_error=STEP CODE when a step fails.
void ReportWorkingDirectory(HWND hwnd) {
    const DWORD pid = ProcessOf(hwnd);
    const auto query = reinterpret_cast<QueryInformationProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    if (query == nullptr) {
        std::printf("cwd_error=ntdll 0\n");
        return;
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) {
        std::printf("cwd_error=open %lu\n", GetLastError());
        return;
    }
    BasicInformation basic = {};
    ULONG got = 0;
    DWORD parameters = 0;
    RemoteUnicodeString dosPath = {};
    std::wstring path;
    const char* failed = nullptr;
    LONG status = query(process, 0 /* ProcessBasicInformation */, &basic, sizeof basic, &got);
    if (status < 0) {
        failed = "query";
    } else if (!ReadRemote(process, basic.pebAddress + kPebProcessParameters, &parameters, sizeof parameters)) {
        failed = "peb";
    } else if (!ReadRemote(process, parameters + kParametersCurrentDirectory, &dosPath, sizeof dosPath)) {
        failed = "parameters";
    } else {
        path.assign(dosPath.length / sizeof(wchar_t), L'\0');
        if (!path.empty() && !ReadRemote(process, dosPath.buffer, path.data(), path.size() * sizeof(wchar_t)))
            failed = "path";
    }
    const DWORD error = status < 0 ? static_cast<DWORD>(status) : GetLastError();
    CloseHandle(process);
    if (failed) {
        std::printf("cwd_error=%s 0x%08lX\n", failed, error);
        return;
    }
    std::string utf8;
    if (!path.empty()) {
        const int size = static_cast<int>(path.size());
        const int len = WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
        utf8.assign(static_cast<size_t>(len), '\0');
        WideCharToMultiByte(CP_UTF8, 0, path.data(), size, utf8.data(), len, nullptr, nullptr);
    }
    std::string hex;
    char unit[8];
    for (wchar_t c : path) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        hex += unit;
    }
    std::printf("cwd=%s\ncwd_hex=%s\n", utf8.c_str(), hex.c_str());
}

// Facts of the desktop that do not need the window, so that they are there
// after it has gone too.
void ReportDesktop() {
    POINT cursor;
    if (GetCursorPos(&cursor)) std::printf("cursor=%ld,%ld\n", cursor.x, cursor.y);
    // The system-wide button state: a press without its release leaves it down.
    std::printf("lbutton_down=%d\n", (GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0);
}

// The focus of another thread: GetFocus only knows the caller's own.
void ReportFocus(HWND hwnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    const bool known = GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr && IsChild(hwnd, info.hwndFocus);
    std::printf("focus=%d\n", known ? GetDlgCtrlID(info.hwndFocus) : 0);
}

void PrintColour(const char* key, int index) {
    const COLORREF c = GetSysColor(index);
    std::printf("%s=%d,%d,%d\n", key, GetRValue(c), GetGValue(c), GetBValue(c));
}

// Each child repaints at once, in the window's own thread: RDW_UPDATENOW
// has it handle the paint before RedrawWindow returns.
void RedrawChildren(HWND hwnd, int times) {
    int redrawn = 0;
    for (int i = 0; i < times; ++i) {
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW))
                ++redrawn;
        }
    }
    std::printf("redrawn=%d\n", redrawn);
}

void Report(HWND hwnd, bool closeBox, bool workingDirectory) {
    std::printf("found=1\n");
    std::printf("hwnd=%s\n", HandleText(hwnd).c_str());
    std::printf("pid=%lu\n", static_cast<unsigned long>(ProcessOf(hwnd)));
    std::printf("class=%s\n", ClassOf(hwnd).c_str());
    const char* source = "";
    PrintText("title", WindowText(hwnd, source));
    std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    RECT rect;
    GetWindowRect(hwnd, &rect);
    PrintRect("rect", rect);
    RECT client;
    GetClientRect(hwnd, &client);
    PrintRect("client", client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    std::printf("client_origin=%ld,%ld\n", origin.x, origin.y);
    if (closeBox) ReportCloseBox(hwnd, rect, origin.y);
    if (workingDirectory) ReportWorkingDirectory(hwnd);
    std::printf("style=0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(hwnd, GWL_STYLE)));
    std::printf("exstyle=0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
    std::printf("visible=%d\n", IsWindowVisible(hwnd) ? 1 : 0);
    std::printf("foreground=%d\n", GetForegroundWindow() == hwnd ? 1 : 0);
    ReportFocus(hwnd);
    PrintColour("syscolor.btnface", COLOR_BTNFACE);
    PrintColour("syscolor.window", COLOR_WINDOW);

    // Children from the top of the stacking order down.
    std::string ids;
    int order = 0;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ReportChild(hwnd, child, order++);
        ids += (ids.empty() ? "" : ",") + std::to_string(GetDlgCtrlID(child));
    }
    std::printf("children=%s\n", ids.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Binary stdout: no CR before each LF for the script to strip.
    _setmode(_fileno(stdout), _O_BINARY);

    const char* className = "ClickerWindow";
    double waitSeconds = 0;
    double goneSeconds = -1;
    bool close = false;
    bool closeBox = false;
    bool workingDirectory = false;
    bool all = false;
    HWND wanted = nullptr;
    bool feedback = false;
    WPARAM feedbackId = 0;
    int redraws = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--class" && i + 1 < argc) {
            className = argv[++i];
        } else if (arg == "--hwnd" && i + 1 < argc) {
            wanted = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[++i], nullptr, 16)));
        } else if (arg == "--all") {
            all = true;
        } else if (arg == "--feedback" && i + 1 < argc) {
            feedback = true;
            feedbackId = static_cast<WPARAM>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--redraw" && i + 1 < argc) {
            redraws = std::atoi(argv[++i]);
        } else if (arg == "--wait" && i + 1 < argc) {
            waitSeconds = std::atof(argv[++i]);
        } else if (arg == "--gone" && i + 1 < argc) {
            goneSeconds = std::atof(argv[++i]);
        } else if (arg == "--close-box") {
            closeBox = true;
        } else if (arg == "--cwd") {
            workingDirectory = true;
        } else if (arg == "--close") {
            close = true;
        } else {
            std::fprintf(stderr, "window_probe: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }

    ReportDesktop();
    if (goneSeconds >= 0) {
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(goneSeconds * 1000);
        while (FindWindowA(className, nullptr) && static_cast<LONG>(deadline - GetTickCount()) > 0) Sleep(50);
        const bool gone = FindWindowA(className, nullptr) == nullptr;
        std::printf("gone=%d\n", gone ? 1 : 0);
        return gone ? 0 : 1;
    }

    if (all) {
        ReportAll(className);
        return 0;
    }

    const DWORD deadline = GetTickCount() + static_cast<DWORD>(waitSeconds * 1000);
    HWND hwnd = FindVisibleTopLevel(className, wanted);
    while (!hwnd && static_cast<LONG>(deadline - GetTickCount()) > 0) {
        Sleep(50);
        hwnd = FindVisibleTopLevel(className, wanted);
    }
    if (!hwnd) {
        std::printf("found=0\n");
        return 1;
    }
    Report(hwnd, closeBox, workingDirectory);
    if (feedback) SendFeedback(hwnd, feedbackId);
    if (redraws > 0) RedrawChildren(hwnd, redraws);
    if (close) std::printf("close_posted=%d\n", PostMessageA(hwnd, WM_CLOSE, 0, 0) ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
