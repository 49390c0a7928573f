#pragma once
// The rules of the runtime's control skin, free of Windows: which windows it
// takes over, which state a button shows, and the colours of each look.
// Colours are 0x00BBGGRR, as the system's colour references.

#include <cstdint>

namespace runtime {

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

inline constexpr uint32_t SkinRgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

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
