#pragma once
// The rules of the runtime's control skin, free of Windows: which windows it
// takes over, which state a button shows, and the colours of each look.
// Colours are Rgb values (runtime/colour.h).

#include <cstdint>

#include "runtime/colour.h"

namespace runtime {

// The system's style bits that the rules read, restated so that they build
// on any host. The Win32 side checks each against windows.h.
namespace style_bits {
inline constexpr uint32_t kButtonTypeMask = 0x0F;    // BS_TYPEMASK
inline constexpr uint32_t kPushButton = 0;           // BS_PUSHBUTTON
inline constexpr uint32_t kDefPushButton = 1;        // BS_DEFPUSHBUTTON
inline constexpr uint32_t kCheckBox = 2;             // BS_CHECKBOX
inline constexpr uint32_t kAutoCheckBox = 3;         // BS_AUTOCHECKBOX
inline constexpr uint32_t kRadioButton = 4;          // BS_RADIOBUTTON
inline constexpr uint32_t k3State = 5;               // BS_3STATE
inline constexpr uint32_t kAuto3State = 6;           // BS_AUTO3STATE
inline constexpr uint32_t kGroupBox = 7;             // BS_GROUPBOX
inline constexpr uint32_t kAutoRadioButton = 9;      // BS_AUTORADIOBUTTON
inline constexpr uint32_t kIcon = 0x40;              // BS_ICON
inline constexpr uint32_t kBitmap = 0x80;            // BS_BITMAP
inline constexpr uint32_t kChild = 0x40000000;       // WS_CHILD
inline constexpr uint32_t kTabStop = 0x00010000;     // WS_TABSTOP
inline constexpr uint32_t kBorder = 0x00800000;      // WS_BORDER
inline constexpr uint32_t kClientEdge = 0x00000200;  // WS_EX_CLIENTEDGE, an extended style
inline constexpr uint32_t kComboTypeMask = 0x03;     // CBS_SIMPLE | CBS_DROPDOWN
inline constexpr uint32_t kSimpleCombo = 1;          // CBS_SIMPLE
}  // namespace style_bits

// What the skin makes of a window.
enum class SkinKind {
    kNone,        // keeps its own look
    kPushButton,  // push and default push buttons
    kCheckBox,    // check boxes, two- and three-state
    kRadioButton,
    kGroupBox,
    kEdit,
    kComboBox,  // drop-down combo boxes and drop-down lists
    kComboList,  // the list that drops down from a combo box
    kUpDown,
};

// A window as the skin sees it when deciding: its class name (any case),
// its style, whether it has a text, and its parent's class name.
struct SkinCandidate {
    const char* className = "";
    uint32_t style = 0;
    bool hasText = false;
    const char* parentClassName = "";
};

SkinKind ClassifyForSkin(const SkinCandidate& window);

// Only an edit box with a border gets a frame painted over.
bool EditHasFrame(uint32_t style, uint32_t exStyle);

// The one state a button shows, in order of precedence.
enum class ButtonState { kDisabled, kPressed, kHot, kFocused, kNormal };

struct ButtonFlags {
    bool enabled = true;
    bool pressed = false;
    bool hot = false;          // the mouse is over it
    bool focused = false;
    bool defaultButton = false;
};

ButtonState DecideButtonState(const ButtonFlags& flags);

// A vertical gradient from top to bottom; a flat fill has both ends alike.
struct Gradient {
    uint32_t top = 0;
    uint32_t bottom = 0;
};

// How a push button looks in one state of one style. The button-face colour
// is the system's, taken at each paint.
struct ButtonLook {
    uint32_t frame = 0;    // the outermost pixel ring: the button face
    uint32_t outline = 0;  // the ring inside it, corners softened
    bool band = true;      // the 2-pixel state band inside the outline
    Gradient bandColours;
    Gradient face;
    uint32_t text = 0;
    int captionShift = 0;   // right and down, while pressed
    bool focusRect = false; // dotted, along the inner edge of the band
};

ButtonLook LookOfButton(int32_t style, ButtonState state, bool focused, uint32_t buttonFace);

// The edit box's frame: an outline around one line of the window colour,
// or of the button face while the box is disabled or read-only.
struct EditLook {
    uint32_t outline = 0;
    uint32_t inner = 0;
};

EditLook LookOfEdit(int32_t style, bool disabledOrReadOnly, uint32_t windowColour, uint32_t buttonFace);

// Whether the style is one of the skin's looks (1, 2 or 3); any other value
// means the skin is off.
bool IsSkinStyle(int32_t style);

// Each component 32 darker, stopping at 0: the outline of a disabled button.
uint32_t DarkerBy32(uint32_t colour);

// Halfway between two colours, component by component: the softened
// corners of an outline.
uint32_t Blend(uint32_t a, uint32_t b);

}  // namespace runtime
