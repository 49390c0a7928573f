#include <gtest/gtest.h>

#include "runtime/skin_rules.h"

namespace {

using runtime::ButtonState;
using runtime::SkinKind;
using runtime::Rgb;

constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000;

TEST(SkinRules, TakesOverTheStandardControlsItKnows) {
    struct Case {
        const char* className;
        uint32_t style;
        bool hasText;
        const char* parent;
        SkinKind kind;
    };
    const Case cases[] = {
        {"Button", kChild | kVisible | kTabStop | 0x0F00, true, "ClickerWindow", SkinKind::kPushButton},
        {"BUTTON", kChild | 0x01, true, "#32770", SkinKind::kPushButton},  // default push button, any case
        {"button", kChild | 0x02, true, "", SkinKind::kCheckBox},
        {"Button", kChild | 0x03, true, "", SkinKind::kCheckBox},
        {"Button", kChild | 0x05, true, "", SkinKind::kCheckBox},
        {"Button", kChild | 0x06, true, "", SkinKind::kCheckBox},
        {"Button", kChild | 0x04, true, "", SkinKind::kRadioButton},
        {"Button", kChild | 0x09, true, "", SkinKind::kRadioButton},
        {"Button", kChild | 0x07, true, "", SkinKind::kGroupBox},
        {"Button", kChild | 0x0B, true, "", SkinKind::kNone},           // owner-drawn
        {"Button", kChild | 0x08, true, "", SkinKind::kNone},           // user button
        {"Button", kChild | 0x80, true, "", SkinKind::kNone},           // bitmap
        {"Button", kChild | 0x40, true, "", SkinKind::kNone},           // icon
        {"Button", kChild | kTabStop, false, "", SkinKind::kNone},      // textless, exactly a tab stop
        {"Button", kChild | kTabStop, true, "", SkinKind::kPushButton},  // the same with a text
        {"Button", kChild | kTabStop | kVisible, false, "", SkinKind::kPushButton},
        {"Edit", kChild | 0x80, false, "ClickerWindow", SkinKind::kEdit},
        {"EDIT", kChild, false, "SysIPAddress32", SkinKind::kNone},
        {"ComboBox", kChild | 0x02, false, "", SkinKind::kComboBox},  // drop-down
        {"combobox", kChild | 0x03, false, "", SkinKind::kComboBox},  // drop-down list
        {"ComboBox", kChild | 0x01, false, "", SkinKind::kNone},      // simple
        {"ComboLBox", 0x80000000, false, "", SkinKind::kComboList},
        {"msctls_updown32", kChild, false, "", SkinKind::kUpDown},
        {"ClickerLabel", kChild, true, "ClickerWindow", SkinKind::kNone},
        {"ClickerTimer", kChild, false, "ClickerWindow", SkinKind::kNone},
        {"ClickerWindow", 0x02CA0000, true, "", SkinKind::kNone},
        {"Static", kChild, true, "#32770", SkinKind::kNone},
        {"Buttons", kChild, true, "", SkinKind::kNone},
        {"Butto", kChild, true, "", SkinKind::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " 0x" << std::hex << c.style);
        EXPECT_EQ(runtime::ClassifyForSkin({c.className, c.style, c.hasText, c.parent}), c.kind);
    }
    EXPECT_TRUE(runtime::EditHasFrame(0x00800000, 0));  // WS_BORDER
    EXPECT_TRUE(runtime::EditHasFrame(0, 0x200));       // WS_EX_CLIENTEDGE
    EXPECT_FALSE(runtime::EditHasFrame(0x80, 0));
}

TEST(SkinRules, ShowsOneStateByPrecedence) {
    struct Case {
        runtime::ButtonFlags flags;
        ButtonState state;
    };
    const Case cases[] = {
        {{.enabled = false, .pressed = true, .hot = true, .focused = true}, ButtonState::kDisabled},
        {{.pressed = true, .hot = true, .focused = true}, ButtonState::kPressed},
        {{.hot = true, .focused = true, .defaultButton = true}, ButtonState::kHot},
        {{.focused = true}, ButtonState::kFocused},
        {{.defaultButton = true}, ButtonState::kFocused},
        {{}, ButtonState::kNormal},
    };
    for (const Case& c : cases) EXPECT_EQ(runtime::DecideButtonState(c.flags), c.state);
}

// Style 1, state by state, on the usual button face.
TEST(SkinRules, PaintsEachStateOfStyleOneInItsColours) {
    const uint32_t face = Rgb(236, 233, 216);
    struct Case {
        ButtonState state;
        bool focused;
        uint32_t outline;
        bool band;
        runtime::Gradient bandColours;
        runtime::Gradient faceColours;
        uint32_t text;
        int shift;
        bool focusRect;
    };
    const runtime::Gradient kFace = {Rgb(252, 252, 251), Rgb(236, 235, 230)};
    const uint32_t kBlue = Rgb(0, 60, 115), kBlack = 0;
    const Case cases[] = {
        {ButtonState::kHot, false, kBlue, true, {Rgb(255, 240, 207), Rgb(229, 151, 0)}, kFace, kBlack, 0, false},
        {ButtonState::kFocused, true, kBlue, true, {Rgb(206, 231, 255), Rgb(105, 130, 238)}, kFace, kBlack, 0,
         true},
        {ButtonState::kPressed, true, kBlue, true, {Rgb(209, 204, 193), Rgb(242, 241, 238)},
         {Rgb(231, 227, 222), Rgb(231, 227, 222)}, kBlack, 1, true},
        {ButtonState::kNormal, false, kBlue, true, {Rgb(255, 255, 255), Rgb(226, 223, 214)}, kFace, kBlack, 0,
         false},
        {ButtonState::kDisabled, true, Rgb(204, 201, 184), false, {},
         {Rgb(245, 244, 234), Rgb(245, 244, 234)}, Rgb(165, 162, 148), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        const runtime::ButtonLook look = runtime::LookOfButton(1, c.state, c.focused, face);
        EXPECT_EQ(look.frame, face);
        EXPECT_EQ(look.outline, c.outline);
        EXPECT_EQ(look.band, c.band);
        if (c.band) {
            EXPECT_EQ(look.bandColours.top, c.bandColours.top);
            EXPECT_EQ(look.bandColours.bottom, c.bandColours.bottom);
        }
        EXPECT_EQ(look.face.top, c.faceColours.top);
        EXPECT_EQ(look.face.bottom, c.faceColours.bottom);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.captionShift, c.shift);
        EXPECT_EQ(look.focusRect, c.focusRect);
    }
    // The other styles differ in their outlines, and so do their edit boxes.
    EXPECT_EQ(runtime::LookOfButton(2, ButtonState::kNormal, false, face).outline, Rgb(55, 98, 6));
    EXPECT_EQ(runtime::LookOfButton(3, ButtonState::kNormal, false, face).outline, Rgb(0, 60, 116));
    const uint32_t white = Rgb(255, 255, 255);
    EXPECT_EQ(runtime::LookOfEdit(1, false, white, face).outline, Rgb(123, 158, 189));
    EXPECT_EQ(runtime::LookOfEdit(2, false, white, face).outline, Rgb(164, 185, 127));
    EXPECT_EQ(runtime::LookOfEdit(3, false, white, face).outline, Rgb(198, 197, 215));
    EXPECT_EQ(runtime::LookOfEdit(1, false, white, face).inner, white);
    EXPECT_EQ(runtime::LookOfEdit(1, true, white, face).inner, face);
    for (const int32_t style : {0, 4, -1, 1000}) EXPECT_FALSE(runtime::IsSkinStyle(style)) << style;
    for (const int32_t style : {1, 2, 3}) EXPECT_TRUE(runtime::IsSkinStyle(style)) << style;
}

// Each component 32 darker on its own: a dark face (high contrast) must not
// borrow from the next component as a plain subtraction of 0x202020 would.
TEST(SkinRules, DarkensTheDisabledOutlineComponentByComponent) {
    struct Case {
        uint32_t face;
        uint32_t outline;
    };
    const Case cases[] = {
        {Rgb(236, 233, 216), Rgb(204, 201, 184)},  // the same as 0x202020 less
        {Rgb(212, 208, 200), Rgb(180, 176, 168)},
        {Rgb(0, 0, 0), Rgb(0, 0, 0)},
        {Rgb(16, 200, 40), Rgb(0, 168, 8)},  // 0x202020 less would give 0x0008A7F0
        {Rgb(32, 31, 255), Rgb(0, 0, 223)},
    };
    for (const Case& c : cases) EXPECT_EQ(runtime::DarkerBy32(c.face), c.outline) << std::hex << c.face;
    EXPECT_EQ(runtime::Blend(Rgb(0, 60, 115), Rgb(236, 233, 216)), Rgb(118, 146, 165));
}

}  // namespace
