#include "runtime/skin_rules.h"

namespace runtime {
namespace {

// Button styles, as the BUTTON class's style bits give them.
constexpr uint32_t kButtonTypeMask = 0x0F;
enum : uint32_t {
    kPushButton = 0,
    kDefPushButton = 1,
    kCheckBox = 2,
    kAutoCheckBox = 3,
    kRadioButton = 4,
    kThreeState = 5,
    kAutoThreeState = 6,
    kGroupBox = 7,
    kAutoRadioButton = 9,
};
constexpr uint32_t kIcon = 0x40, kBitmap = 0x80;
constexpr uint32_t kChild = 0x40000000, kTabStop = 0x00010000, kBorder = 0x00800000;
constexpr uint32_t kClientEdge = 0x00000200;  // extended style
constexpr uint32_t kComboTypeMask = 0x03, kSimpleCombo = 1;

bool SameName(const char* a, const char* b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

SkinKind ClassifyButton(const SkinCandidate& w) {
    if (w.style & (kIcon | kBitmap)) return SkinKind::kNone;
    switch (w.style & kButtonTypeMask) {
        case kPushButton:
        case kDefPushButton:
            // A textless push button that is nothing but a tab stop is some
            // program's private device, not a button anyone sees as such.
            if (!w.hasText && w.style == (kChild | kTabStop)) return SkinKind::kNone;
            return SkinKind::kPushButton;
        case kCheckBox:
        case kAutoCheckBox:
        case kThreeState:
        case kAutoThreeState: return SkinKind::kCheckBox;
        case kRadioButton:
        case kAutoRadioButton: return SkinKind::kRadioButton;
        case kGroupBox: return SkinKind::kGroupBox;
        default: return SkinKind::kNone;  // owner-drawn, user, split and command-link buttons
    }
}

struct StyleColours {
    uint32_t outline;
    Gradient hot, focus, pressed, normal;
    Gradient face;
    uint32_t pressedFace;
    uint32_t disabledFace;
    uint32_t disabledText;
    uint32_t editOutline;
};

const StyleColours& ColoursOf(int32_t style) {
    static constexpr Gradient kOrange = {SkinRgb(255, 240, 207), SkinRgb(229, 151, 0)};
    static constexpr Gradient kSunken = {SkinRgb(209, 204, 193), SkinRgb(242, 241, 238)};
    static constexpr StyleColours kBlue = {
        SkinRgb(0, 60, 115),
        kOrange,
        {SkinRgb(206, 231, 255), SkinRgb(105, 130, 238)},
        kSunken,
        {SkinRgb(255, 255, 255), SkinRgb(226, 223, 214)},
        {SkinRgb(252, 252, 251), SkinRgb(236, 235, 230)},
        SkinRgb(231, 227, 222),
        SkinRgb(245, 244, 234),
        SkinRgb(165, 162, 148),
        SkinRgb(123, 158, 189),
    };
    static constexpr StyleColours kOlive = {
        SkinRgb(55, 98, 6),
        kOrange,
        {SkinRgb(222, 235, 187), SkinRgb(143, 174, 74)},
        kSunken,
        {SkinRgb(255, 255, 255), SkinRgb(226, 223, 214)},
        {SkinRgb(252, 252, 251), SkinRgb(236, 235, 230)},
        SkinRgb(231, 227, 222),
        SkinRgb(245, 244, 234),
        SkinRgb(165, 162, 148),
        SkinRgb(164, 185, 127),
    };
    static constexpr StyleColours kSilver = {
        SkinRgb(0, 60, 116),
        kOrange,
        {SkinRgb(218, 226, 246), SkinRgb(136, 152, 208)},
        {SkinRgb(200, 200, 212), SkinRgb(238, 238, 244)},
        {SkinRgb(255, 255, 255), SkinRgb(214, 213, 222)},
        {SkinRgb(255, 255, 255), SkinRgb(224, 223, 232)},
        SkinRgb(219, 218, 228),
        SkinRgb(244, 244, 240),
        SkinRgb(172, 168, 153),
        SkinRgb(198, 197, 215),
    };
    switch (style) {
        case 2: return kOlive;
        case 3: return kSilver;
        default: return kBlue;
    }
}

}  // namespace

bool IsSkinStyle(int32_t style) { return style >= 1 && style <= 3; }

SkinKind ClassifyForSkin(const SkinCandidate& w) {
    if (SameName(w.className, "Button")) return ClassifyButton(w);
    if (SameName(w.className, "Edit"))
        return SameName(w.parentClassName, "SysIPAddress32") ? SkinKind::kNone : SkinKind::kEdit;
    if (SameName(w.className, "ComboBox"))
        return (w.style & kComboTypeMask) == kSimpleCombo ? SkinKind::kNone : SkinKind::kComboBox;
    if (SameName(w.className, "ComboLBox")) return SkinKind::kComboList;
    if (SameName(w.className, "msctls_updown32")) return SkinKind::kUpDown;
    return SkinKind::kNone;
}

bool EditHasFrame(uint32_t style, uint32_t exStyle) { return (style & kBorder) || (exStyle & kClientEdge); }

ButtonState DecideButtonState(const ButtonFlags& flags) {
    if (!flags.enabled) return ButtonState::kDisabled;
    if (flags.pressed) return ButtonState::kPressed;
    if (flags.hot) return ButtonState::kHot;
    if (flags.focused || flags.defaultButton) return ButtonState::kFocused;
    return ButtonState::kNormal;
}

uint32_t DarkerBy32(uint32_t colour) {
    uint32_t darker = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t component = (colour >> shift) & 0xFF;
        darker |= (component > 32 ? component - 32 : 0) << shift;
    }
    return darker;
}

uint32_t Blend(uint32_t a, uint32_t b) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8)
        mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return mixed;
}

ButtonLook LookOfButton(int32_t style, ButtonState state, bool focused, uint32_t buttonFace) {
    const StyleColours& c = ColoursOf(style);
    ButtonLook look;
    look.frame = buttonFace;
    look.outline = c.outline;
    look.face = c.face;
    look.text = SkinRgb(0, 0, 0);
    look.focusRect = focused && state != ButtonState::kDisabled;
    switch (state) {
        case ButtonState::kDisabled:
            look.outline = DarkerBy32(buttonFace);
            look.band = false;  // the flat face reaches the outline
            look.face = {c.disabledFace, c.disabledFace};
            look.text = c.disabledText;
            break;
        case ButtonState::kPressed:
            look.bandColours = c.pressed;
            look.face = {c.pressedFace, c.pressedFace};
            look.captionShift = 1;
            break;
        case ButtonState::kHot: look.bandColours = c.hot; break;
        case ButtonState::kFocused: look.bandColours = c.focus; break;
        case ButtonState::kNormal: look.bandColours = c.normal; break;
    }
    return look;
}

EditLook LookOfEdit(int32_t style, bool disabledOrReadOnly, uint32_t windowColour, uint32_t buttonFace) {
    return {ColoursOf(style).editOutline, disabledOrReadOnly ? buttonFace : windowColour};
}

}  // namespace runtime
