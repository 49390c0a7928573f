#include "runtime/skin_rules.h"

namespace runtime {
namespace {

using namespace style_bits;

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
        case k3State:
        case kAuto3State: return SkinKind::kCheckBox;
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
    static constexpr Gradient kOrange = {Rgb(255, 240, 207), Rgb(229, 151, 0)};
    static constexpr Gradient kSunken = {Rgb(209, 204, 193), Rgb(242, 241, 238)};
    static constexpr StyleColours kBlue = {
        Rgb(0, 60, 115),
        kOrange,
        {Rgb(206, 231, 255), Rgb(105, 130, 238)},
        kSunken,
        {Rgb(255, 255, 255), Rgb(226, 223, 214)},
        {Rgb(252, 252, 251), Rgb(236, 235, 230)},
        Rgb(231, 227, 222),
        Rgb(245, 244, 234),
        Rgb(165, 162, 148),
        Rgb(123, 158, 189),
    };
    static constexpr StyleColours kOlive = {
        Rgb(55, 98, 6),
        kOrange,
        {Rgb(222, 235, 187), Rgb(143, 174, 74)},
        kSunken,
        {Rgb(255, 255, 255), Rgb(226, 223, 214)},
        {Rgb(252, 252, 251), Rgb(236, 235, 230)},
        Rgb(231, 227, 222),
        Rgb(245, 244, 234),
        Rgb(165, 162, 148),
        Rgb(164, 185, 127),
    };
    static constexpr StyleColours kSilver = {
        Rgb(0, 60, 116),
        kOrange,
        {Rgb(218, 226, 246), Rgb(136, 152, 208)},
        {Rgb(200, 200, 212), Rgb(238, 238, 244)},
        {Rgb(255, 255, 255), Rgb(214, 213, 222)},
        {Rgb(255, 255, 255), Rgb(224, 223, 232)},
        Rgb(219, 218, 228),
        Rgb(244, 244, 240),
        Rgb(172, 168, 153),
        Rgb(198, 197, 215),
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
    look.text = Rgb(0, 0, 0);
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
