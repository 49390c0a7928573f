// The owners of system objects: each gives its object back exactly once,
// ownership moves and never copies, and what a scope changed is put back.

#include <string>
#include <type_traits>
#include <vector>

#include "runtime/win32/handles.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

// Neither copy-constructible nor copy-assignable, yet both move-constructible and move-assignable.
template <typename T>
constexpr bool kMoveOnly = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T> &&
                           std::is_move_constructible_v<T> && std::is_move_assignable_v<T>;
static_assert(kMoveOnly<runtime::Brush> && kMoveOnly<runtime::Icon>);
static_assert(kMoveOnly<runtime::WindowSubclass> && kMoveOnly<runtime::WindowsHook>);
// The DC scope guards are only required not to copy; nothing is asserted about moving them.
static_assert(!std::is_copy_constructible_v<runtime::DcSelection> && !std::is_copy_constructible_v<runtime::SavedDc>);
static_assert(!std::is_copy_constructible_v<runtime::PaintDc> && !std::is_copy_assignable_v<runtime::PaintDc>);

// A plain window of this thread, for the subclass and the hook.

std::vector<std::string> heard;

// heard records, in calling order, each procedure that saw WM_APP.
LRESULT CALLBACK OwnProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) heard.push_back("own");
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// FrontProcedure forwards through this owner's CallPrevious, so it must be set before any WM_APP
// reaches the window.
runtime::WindowSubclass* front = nullptr;
LRESULT CALLBACK FrontProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) heard.push_back("front");
    return front->CallPrevious(hwnd, message, wParam, lParam);
}

// The procedure that SetWindowLongA replaced, kept here because this subclass is put in outside
// the runtime's owners.
WNDPROC laterPrevious = nullptr;
LRESULT CALLBACK LaterProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) heard.push_back("later");
    return CallWindowProcA(laterPrevious, hwnd, message, wParam, lParam);
}

class HandlesTest : public testing::Test {
protected:
    // After the first test the class already exists and RegisterClassA fails; its result is
    // ignored because creating the window still works.
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "HandlesTestWindow";
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
        ASSERT_NE(hwnd_, nullptr);
        heard.clear();
    }
    void TearDown() override { DestroyWindow(hwnd_); }

    std::vector<std::string> Send() {
        heard.clear();
        SendMessageA(hwnd_, WM_APP, 0, 0);
        return heard;
    }
    // The head of the window's procedure chain, the one that gets messages first.
    WNDPROC Procedure() const { return reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd_, GWL_WNDPROC)); }

    HWND hwnd_ = nullptr;
};


// GetObjectType returns 0 for a handle no longer valid, so false means the brush was deleted.
bool IsBrush(HBRUSH brush) { return GetObjectType(brush) == OBJ_BRUSH; }

TEST_F(HandlesTest, AnOwnerReleasesItsObjectOnceWhereverOwnershipMoved) {
    const HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
    const HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));
    {
        runtime::Brush owner(first);
        runtime::Brush other(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(other.get(), first);
        // The emptied owner takes the second brush, so the move-assignment below has something to
        // carry.
        owner.reset(second);
        other = std::move(owner);  // the first brush goes, the second moves in
        EXPECT_FALSE(IsBrush(first));
        EXPECT_TRUE(IsBrush(second));
        other = std::move(other);  // to itself: nothing happens
        EXPECT_TRUE(IsBrush(second));
    }
    EXPECT_FALSE(IsBrush(second));

    // A 1x1 monochrome icon; its mask rows are padded to a WORD, hence two bytes each.
    const HICON icon = CreateIcon(nullptr, 1, 1, 1, 1, std::vector<BYTE>(2, 0xFF).data(), std::vector<BYTE>(2).data());
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    {
        const runtime::Icon owner(icon);
        // GetIconInfo hands back bitmaps of the caller's own, deleted here so only the icon
        // remains.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    EXPECT_FALSE(GetIconInfo(icon, &info)) << "the icon outlived its owner";

    runtime::Brush released(CreateSolidBrush(RGB(7, 8, 9)));
    // release gives up ownership without deleting, so the brush survives and is deleted by hand.
    const HBRUSH kept = released.release();
    EXPECT_TRUE(IsBrush(kept));
    DeleteObject(kept);
}

// The selection is undone first (reverse order of construction), then the saved state brings back
// the memory DC's default OPAQUE mode.
TEST_F(HandlesTest, ADcGetsBackWhatAScopeSelectedOrChanged) {
    const HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const HGDIOBJ original = GetCurrentObject(dc, OBJ_BRUSH);
    const runtime::Brush brush(CreateSolidBrush(RGB(10, 20, 30)));
    {
        const runtime::SavedDc saved(dc);
        SetBkMode(dc, TRANSPARENT);
        const runtime::DcSelection selected(dc, brush.get());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), original);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    DeleteDC(dc);
}


TEST_F(HandlesTest, ASubclassGoesInFrontAndLeavesTheChainWhole) {
    {
        runtime::WindowSubclass subclass(hwnd_, FrontProcedure);
        front = &subclass;
        // The subclass is now the head, and its previous procedure is the class's own.
        ASSERT_TRUE(subclass.installed());
        EXPECT_EQ(subclass.previous(), OwnProcedure);
        EXPECT_TRUE(SameSequence({"front", "own"}, Send()));
    }
    EXPECT_EQ(Procedure(), OwnProcedure) << "the subclass outlived its owner";
    EXPECT_TRUE(SameSequence({"own"}, Send()));

    // One put in front of ours later stays in the chain: ours cannot go
    // until it has gone.
    runtime::WindowSubclass subclass(hwnd_, FrontProcedure);
    front = &subclass;
    laterPrevious = reinterpret_cast<WNDPROC>(SetWindowLongA(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG>(LaterProcedure)));
    // Remove refuses while another procedure sits in front of ours, and leaves ours installed.
    EXPECT_FALSE(subclass.Remove());
    EXPECT_TRUE(subclass.installed());
    EXPECT_EQ(Procedure(), LaterProcedure);
    EXPECT_TRUE(SameSequence({"later", "front", "own"}, Send())) << "the chain was cut";
    // Giving the window back the procedure the later one replaced makes ours the head again, so it
    // can now be removed.
    SetWindowLongA(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG>(laterPrevious));
    EXPECT_TRUE(subclass.Remove());
    EXPECT_EQ(Procedure(), OwnProcedure);
    EXPECT_TRUE(SameSequence({"own"}, Send()));
    // Cleared so that no later FrontProcedure call reaches a subclass about to be destroyed.
    front = nullptr;
}

HWND hooked = nullptr;
// Counts only WM_APP sent to the test window, so other messages of the thread leave heard alone.
LRESULT CALLBACK SeeMessages(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT& call = *reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call.hwnd == hooked && call.message == WM_APP) heard.push_back("hook");
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(HandlesTest, AHookSeesTheThreadsMessagesUntilItIsRemovedOnce) {
    hooked = hwnd_;
    {
        runtime::WindowsHook hook(WH_CALLWNDPROC, SeeMessages);
        ASSERT_TRUE(hook.installed());
        // A WH_CALLWNDPROC hook sees the message before the window procedure does.
        EXPECT_TRUE(SameSequence({"hook", "own"}, Send()));
        // The moved-to owner keeps the hook working; the moved-from one has nothing left to
        // remove.
        runtime::WindowsHook moved(std::move(hook));
        EXPECT_FALSE(hook.installed());
        EXPECT_EQ(hook.Remove(), FALSE) << "a moved-from hook removed something";
        EXPECT_TRUE(SameSequence({"hook", "own"}, Send()));
    }
    EXPECT_TRUE(SameSequence({"own"}, Send())) << "the hook outlived its owner";

    runtime::WindowsHook hook(WH_CALLWNDPROC, SeeMessages);
    // Remove succeeds once; a second call finds nothing installed and returns FALSE.
    EXPECT_EQ(hook.Remove(), TRUE);
    EXPECT_EQ(hook.Remove(), FALSE);
    EXPECT_TRUE(SameSequence({"own"}, Send()));
}

}  // namespace
}  // namespace win32_tests
