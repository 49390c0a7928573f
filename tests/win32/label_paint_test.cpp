// What a label paints: rendered into memory through WM_PRINTCLIENT, and
// read back from the window itself where the label's own clipping matters.

#include <cstdint>
#include <vector>

#include "canvas.h"
#include "window_fixture.h"

namespace win32_tests {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

SIZE ClientSize(HWND hwnd) {
    RECT rect;
    GetClientRect(hwnd, &rect);
    return {rect.right, rect.bottom};
}

void PrintClient(HWND label, const Canvas& canvas) {
    SendMessageA(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
}

// The caption as the label must draw it: default GUI font, black, left,
// one line, vertically centred in the client area, on the button face.
void DrawReference(const Canvas& canvas, const char* caption, SIZE client) {
    RECT rect{0, 0, client.cx, client.cy};
    const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(canvas.dc(), &rect, face);
    DeleteObject(face);
    SelectObject(canvas.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), kBlack);
    DrawTextA(canvas.dc(), caption, -1, &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
}

// The window's client area as it is on its surface now, children included.
void CaptureClient(HWND window, const Canvas& canvas) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const HDC dc = GetDCEx(window, nullptr, DCX_CACHE);
    BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

// Changes the button-face colour for the whole desktop, and puts it back.
class ButtonFaceOverride {
public:
    explicit ButtonFaceOverride(COLORREF colour) : saved_(GetSysColor(COLOR_BTNFACE)) {
        const INT element = COLOR_BTNFACE;
        SetSysColors(1, &element, &colour);
    }
    ~ButtonFaceOverride() {
        const INT element = COLOR_BTNFACE;
        SetSysColors(1, &element, &saved_);
    }
    ButtonFaceOverride(const ButtonFaceOverride&) = delete;
    ButtonFaceOverride& operator=(const ButtonFaceOverride&) = delete;

private:
    COLORREF saved_;
};

using LabelPaintTest = MainWindowTest;

TEST_F(LabelPaintTest, FillsTheButtonFaceAndDrawsTheCaptionInBlackDefaultGuiFont) {
    const struct {
        uint32_t unit;
        const char* caption;
    } labels[] = {
        {ui::kDelayLabelUnit, "延迟："},
        {ui::kUnitLabelUnit, "毫秒"},
        {ui::kStatusLabelUnit, "当前状态：关闭"},
        {ui::kHintLabelUnit, "1秒=1000毫秒"},
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (const auto& label : labels) {
        SCOPED_TRACE(Printable(label.caption));
        const HWND hwnd = Unit(label.unit);
        const SIZE size = ClientSize(hwnd);
        Canvas painted(size.cx, size.cy);
        PrintClient(hwnd, painted);
        EXPECT_EQ(painted.Count(kUnpainted), 0) << "part of the label left unpainted";
        EXPECT_EQ(painted.At(0, 0), face);
        EXPECT_EQ(painted.At(size.cx - 1, size.cy - 1), face);
        EXPECT_GT(painted.Count(kBlack), 0) << "no black text";

        Canvas reference(size.cx, size.cy);
        DrawReference(reference, label.caption, size);
        int differing = 0;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) differing += painted.At(x, y) != reference.At(x, y);
        EXPECT_EQ(differing, 0) << "pixels unlike the caption in the default GUI font, left and centred";
    }
}

TEST_F(LabelPaintTest, TakesTheButtonFaceColourAnewAtEachPaint) {
    const HWND label = Unit(ui::kStatusLabelUnit);
    const SIZE size = ClientSize(label);
    const COLORREF changed = GetSysColor(COLOR_BTNFACE) == RGB(40, 160, 90) ? RGB(90, 40, 160) : RGB(40, 160, 90);
    Canvas painted(size.cx, size.cy);
    {
        ButtonFaceOverride override(changed);
        PrintClient(label, painted);
    }
    EXPECT_EQ(painted.At(0, 0), changed);
    EXPECT_EQ(painted.At(size.cx - 1, size.cy - 1), changed);
    EXPECT_GT(painted.Count(kBlack), 0);
}

TEST_F(LabelPaintTest, CutsAnOverlongCaptionAtItsRightEdgeOnOneLine) {
    const char* const overlong = "当前状态：开启开启开启开启开启开启";
    runtime::WriteTextProperty(Ref(ui::kStatusLabelUnit), runtime::kFirstTypeProperty, overlong);
    const HWND label = Unit(ui::kStatusLabelUnit);
    const SIZE size = ClientSize(label);  // 88 x 16 at (40, 48)
    ASSERT_EQ(size.cx, 88);

    // Drawn without a clip of its own, the caption runs past the label, and
    // stays on one line.
    Canvas unclipped(3 * size.cx, 3 * size.cy);
    PrintClient(label, unclipped);
    EXPECT_GT(unclipped.Count(kBlack, size.cx, 0, unclipped.width(), size.cy), 0) << "the caption is not overlong";
    EXPECT_EQ(unclipped.Count(kBlack, 0, size.cy, unclipped.width(), unclipped.height()), 0) << "a second line";

    // In the window it ends exactly at the label's right edge: inside, the
    // same pixels as unclipped; outside, the window's own background.
    const SIZE client = ClientSize(window_);
    Canvas screen(client.cx, client.cy);
    CaptureClient(window_, screen);
    const int left = 40, top = 48;
    int differing = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) differing += screen.At(left + x, top + y) != unclipped.At(x, y);
    EXPECT_EQ(differing, 0) << "the label in the window differs from its own rendering";
    const int right = left + size.cx;
    const int outside = (client.cx - right) * size.cy;
    EXPECT_EQ(screen.Count(GetSysColor(COLOR_BTNFACE), right, top, client.cx, top + size.cy), outside)
        << "the caption shows beyond the label";
}

}  // namespace
}  // namespace win32_tests
