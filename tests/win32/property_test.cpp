// Text properties through control references: what a reader gets from the
// delay box, and what a caption write does to a label.

#include <cstring>
#include <string>

#include "runtime/win32/checked_heap.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

// Exercises the runtime's text property through control references on the main window's delay box
// and status label. A read returns a heap block that the caller owns and frees with runtime::Free,
// or null when the control's text is empty. A write sets the window text. A caption write must
// also leave the label's whole client area to repaint, which a WH_CALLWNDPROC hook checks by
// counting the paint and erase messages that UpdateWindow delivers. kText is the first
// type-specific property id, and every read and write here uses it.
constexpr int32_t kText = runtime::kFirstTypeProperty;

// Reads at most 255 bytes of a window's text. The zeroed buffer gives an empty string if the text
// is empty or the call fails.
std::string WindowText(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

using PropertyTest = MainWindowTest;

TEST_F(PropertyTest, AnEmptyDelayBoxReadsAsNull) {
    const runtime::ControlRef box = Ref(ui::kDelayBoxUnit);
    EXPECT_EQ(runtime::ReadTextProperty(box, kText), nullptr);
    // The box gets text first, so the empty write below has something to clear. A write of an
    // empty string must both empty the window and read back as null.
    SetWindowTextA(Unit(ui::kDelayBoxUnit), "12");
    runtime::WriteTextProperty(box, kText, "");
    EXPECT_EQ(WindowText(Unit(ui::kDelayBoxUnit)), "");
    EXPECT_EQ(runtime::ReadTextProperty(box, kText), nullptr);
}

// The runtime's blocks come from the process heap in clicker.exe and from
// the checked heap here, which knows each block's size and whether it is
// freed.
TEST_F(PropertyTest, AReadOfTheDelayBoxIsACopyOfItsOwnThatTheReaderFrees) {
    const std::string typed = "１００毫秒 x";
    SetWindowTextA(Unit(ui::kDelayBoxUnit), typed.c_str());
    char* const first = runtime::ReadTextProperty(Ref(ui::kDelayBoxUnit), kText);
    char* const second = runtime::ReadTextProperty(Ref(ui::kDelayBoxUnit), kText);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(first), typed);
    EXPECT_NE(first, second) << "two reads share one buffer";
    // The checked heap reports the block's size as the typed bytes plus one for the terminator, so
    // the reader got exactly one string's worth.
    EXPECT_EQ(runtime::checked_heap::LiveBlockSize(first), typed.size() + 1);
    // Writing into the returned block must leave the box's text unchanged, which shows the block
    // is not the control's own buffer.
    first[0] = 'X';
    EXPECT_EQ(WindowText(Unit(ui::kDelayBoxUnit)), typed) << "the copy is the box's own text";
    runtime::Free(first);
    runtime::Free(second);
    // A freed block reads as size zero from the checked heap, so both reads came from that heap
    // and went back to it.
    EXPECT_EQ(runtime::checked_heap::LiveBlockSize(first), 0u);
    EXPECT_EQ(runtime::checked_heap::LiveBlockSize(second), 0u);
}

// Counts what reaches one window while it repaints.
HWND watched = nullptr;
int erases = 0, paints = 0;

// A WH_CALLWNDPROC hook sees each sent message before the window procedure does. This one counts
// only WM_ERASEBKGND and WM_PAINT for the watched window and always passes the call on.
LRESULT CALLBACK CountPaintMessages(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT& call = *reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call.hwnd == watched) {
        erases += call.message == WM_ERASEBKGND;
        paints += call.message == WM_PAINT;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PropertyTest, ACaptionWriteSetsTheLabelsTextAndRepaintsItWhole) {
    const HWND label = Unit(ui::kStatusLabelUnit);
    const runtime::ControlRef status = Ref(ui::kStatusLabelUnit);
    // The same caption twice checks that writing unchanged text still marks the label for
    // repainting. The empty caption checks the null read path.
    for (const char* caption : {"当前状态：开启", "当前状态：开启", ""}) {
        SCOPED_TRACE(Printable(caption));
        // Clears any pending update first, so the update region afterwards comes from the write
        // alone.
        ValidateRect(label, nullptr);
        runtime::WriteTextProperty(status, kText, caption);
        EXPECT_EQ(WindowText(label), caption);
        char* const read = runtime::ReadTextProperty(status, kText);
        // An empty caption reads back as null, so null is compared as the empty string.
        EXPECT_EQ(read == nullptr ? std::string() : std::string(read), caption);
        runtime::Free(read);

        RECT dirty{}, client{};
        GetClientRect(label, &client);
        ASSERT_TRUE(GetUpdateRect(label, &dirty, FALSE)) << "nothing to repaint";
        // The dirty area must be the whole client rectangle, not just the text's extent.
        EXPECT_TRUE(EqualRect(&dirty, &client));
        watched = label;
        erases = paints = 0;
        // The hook is installed only around UpdateWindow, which sends WM_PAINT straight to the
        // label when its update region is not empty.
        const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountPaintMessages, nullptr, GetCurrentThreadId());
        UpdateWindow(label);
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(paints, 1);
        // No WM_ERASEBKGND may reach the label during the repaint, so the write must not mark its
        // region for erasing.
        EXPECT_EQ(erases, 0) << "the background is erased before the paint";
    }
}

}  // namespace
}  // namespace win32_tests
