#pragma once
// How the control skin draws each kind of control. Every function paints
// into the DC it is given, so WM_PAINT and WM_PRINTCLIENT share one path;
// the client-area painters draw off-screen first, so nothing flickers.

#include <windows.h>

#include <cstdint>

#include "runtime/skin_rules.h"

namespace runtime::skin {

// What the painters need to know beyond what the window itself says.
struct PaintState {
    int32_t style = 1;
    bool hot = false;  // the mouse is over the control
};

// The whole client area of a button, a check box, a radio button, a group
// box or an up-down control; false for a kind whose client area is the
// control's own.
bool PaintsClientArea(SkinKind kind);
void PaintClientArea(SkinKind kind, HWND hwnd, HDC dc, const PaintState& state);

// What the skin draws over the control's own painting: the frame of an edit
// box, a drop-down list or a combo box (with its button). Into a DC of the
// whole window (frames) or of the client area (combo box), as given.
void PaintFrame(SkinKind kind, HWND hwnd, HDC windowDc, const PaintState& state);
void PaintComboBoxOverlay(HWND hwnd, HDC clientDc, const PaintState& state);

}  // namespace runtime::skin
