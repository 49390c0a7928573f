// The fonts of the test prefix, as our windows get them (wine-env.sh sets
// them up): every face a Chinese Windows draws window texts with must come
// out as the font that stands in for SimSun here, and the hint label's text
// must fit the label in DEFAULT_GUI_FONT, as it does in 9-point SimSun.
//
//   gui_font_check.exe FAMILY
//
// FAMILY is the stand-in's English family name. One line per font: the name
// GetTextFaceA gives, the family of the font actually used (read from its
// own name table: GetTextFaceA gives the requested name whenever Wine
// substituted one, whatever it realized), tmHeight; for DEFAULT_GUI_FONT
// also the hint's extent and where its drawn pixels lie. Texts are printed
// as UTF-8. Exit code 0 if every line says PASS.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

// What the program's hint label is: 72 x 16 pixels, its caption drawn like
// this and cut by the window at the label's edges.
const char kHint[] = "1秒=1000毫秒";
constexpr int kLabelWidth = 72;
constexpr int kLabelHeight = 16;
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;

std::string Utf8FromAnsi(const std::string& text) {
    if (text.empty()) return {};
    const int wideLen = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLen), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLen);
    const int len = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLen, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLen, out.data(), len, nullptr, nullptr);
    return out;
}

// The family name (ID 1) for Windows in US English from the selected font's
// name table; empty for a font without one.
std::string RealizedFamily(HDC dc) {
    constexpr DWORD kNameTable = 'n' | 'a' << 8 | 'm' << 16 | static_cast<DWORD>('e') << 24;
    const DWORD size = GetFontData(dc, kNameTable, 0, nullptr, 0);
    if (size == GDI_ERROR || size < 6) return {};
    std::vector<unsigned char> table(size);
    if (GetFontData(dc, kNameTable, 0, table.data(), size) != size) return {};
    const auto u16 = [&](size_t at) -> unsigned { return at + 2 <= table.size() ? table[at] << 8 | table[at + 1] : 0; };
    const unsigned count = u16(2), strings = u16(4);
    for (unsigned i = 0; i < count; ++i) {
        const size_t record = 6 + 12 * size_t{i};
        if (u16(record) != 3 || u16(record + 4) != 0x409 || u16(record + 6) != 1) continue;
        const size_t length = u16(record + 8), start = strings + size_t{u16(record + 10)};
        std::string family;
        for (size_t at = start; at + 1 < start + length && at + 1 < table.size(); at += 2) {
            const unsigned c = u16(at);
            family += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return family;
    }
    return {};
}

// Draws the hint in the font as the label does, on a canvas with room around
// the label, and gives the box that its pixels take, relative to the label.
RECT DrawnHint(HFONT font) {
    constexpr int kMargin = 16;
    win32_tests::Canvas canvas(kLabelWidth + 2 * kMargin, kLabelHeight + 2 * kMargin);
    canvas.Fill(RGB(255, 255, 255));
    const HGDIOBJ oldFont = SelectObject(canvas.dc(), font);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT label{kMargin, kMargin, kMargin + kLabelWidth, kMargin + kLabelHeight};
    DrawTextA(canvas.dc(), kHint, -1, &label, kLabelFormat);
    SelectObject(canvas.dc(), oldFont);

    RECT ink{canvas.width(), canvas.height(), -1, -1};
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.At(x, y) == RGB(255, 255, 255)) continue;
            ink.left = x < ink.left ? x : ink.left;
            ink.top = y < ink.top ? y : ink.top;
            ink.right = x + 1 > ink.right ? x + 1 : ink.right;
            ink.bottom = y + 1 > ink.bottom ? y + 1 : ink.bottom;
        }
    }
    OffsetRect(&ink, -kMargin, -kMargin);
    return ink;
}

struct Checked {
    const char* what;
    HFONT font;
    bool isGuiFont;
};

HFONT FontNamed(const char* face) {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

bool Check(HDC dc, const Checked& checked, const std::string& wanted) {
    const HGDIOBJ oldFont = SelectObject(dc, checked.font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, LF_FACESIZE, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const std::string family = RealizedFamily(dc);
    bool ok = family == wanted;
    std::printf("%s: GetTextFaceA=\"%s\" realized=\"%s\" tmHeight=%ld", Utf8FromAnsi(checked.what).c_str(),
                Utf8FromAnsi(face).c_str(), family.c_str(), static_cast<long>(metrics.tmHeight));
    if (checked.isGuiFont) {
        // Wine measures this font's ASCII by the outlines, 7 pixels wide at
        // this size, but draws them from its 12-pixel bitmaps, 6 pixels wide
        // as in SimSun: the extent can exceed the label while the drawn text
        // fits. What the label shows is what is drawn.
        SIZE extent{};
        GetTextExtentPoint32A(dc, kHint, static_cast<int>(sizeof kHint - 1), &extent);
        const RECT ink = DrawnHint(checked.font);
        const bool fits = ink.left >= 0 && ink.top >= 0 && ink.right <= kLabelWidth && ink.bottom <= kLabelHeight;
        ok = ok && fits;
        std::printf(" hint: GetTextExtentPoint32A=%ldx%ld drawn x %ld..%ld y %ld..%ld in a %dx%d label%s",
                    static_cast<long>(extent.cx), static_cast<long>(extent.cy), static_cast<long>(ink.left),
                    static_cast<long>(ink.right), static_cast<long>(ink.top), static_cast<long>(ink.bottom),
                    kLabelWidth, kLabelHeight, fits ? "" : " (cut)");
    }
    std::printf(" %s\n", ok ? "PASS" : "FAIL");
    SelectObject(dc, oldFont);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_font_check FAMILY\n");
        return 2;
    }
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const Checked fonts[] = {
        {"DEFAULT_GUI_FONT", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), true},
        {"caption font", CreateFontIndirectA(&metrics.lfCaptionFont), false},
        {"message box font", CreateFontIndirectA(&metrics.lfMessageFont), false},
        {"MS Shell Dlg", FontNamed("MS Shell Dlg"), false},
        {"MS Shell Dlg 2", FontNamed("MS Shell Dlg 2"), false},
        {"SimSun", FontNamed("SimSun"), false},
        {"宋体", FontNamed("宋体"), false},
        {"NSimSun", FontNamed("NSimSun"), false},
        {"新宋体", FontNamed("新宋体"), false},
        {"Tahoma", FontNamed("Tahoma"), false},
        {"MS Sans Serif", FontNamed("MS Sans Serif"), false},
    };
    const HDC dc = CreateCompatibleDC(nullptr);
    int failed = 0;
    for (const Checked& checked : fonts) failed += Check(dc, checked, argv[1]) ? 0 : 1;
    DeleteDC(dc);
    std::printf("%d of %d fonts as wanted (%s)\n", static_cast<int>(sizeof fonts / sizeof fonts[0]) - failed,
                static_cast<int>(sizeof fonts / sizeof fonts[0]), argv[1]);
    return failed == 0 ? 0 : 1;
}
