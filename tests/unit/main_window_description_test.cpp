#include <cstring>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "ui/main_window_description.h"

namespace {

using namespace runtime;
using namespace ui;

const UnitDescription& UnitAt(size_t position) { return kMainWindow.units[position]; }

std::string TextOf(const UnitDescription& unit) {
    if (auto* w = std::get_if<WindowProperties>(&unit.properties)) return w->title;
    if (auto* l = std::get_if<LabelProperties>(&unit.properties)) return l->caption;
    if (auto* b = std::get_if<ButtonProperties>(&unit.properties)) return b->caption;
    return "";
}

TEST(MainWindowDescription, ListsTheWindowAndItsEightControls) {
    struct Row {
        const char* name;
        uint32_t typeCode;
        uint32_t identifier;
        int32_t left, top, width, height;
        bool visible, tabStop;
        const char* text;
        bool storesProperties;
    };
    const Row rows[] = {
        {"", 0x00010001, 0x06010000, 50, 50, 177, 156, true, false, "鼠标连点器ByPellorin", true},
        {"时钟1", 0x00010020, 0x16011AB5, 144, 48, 26, 26, false, false, "", false},
        {"标签3", 0x0001000A, 0x16011A03, 48, 72, 72, 16, true, false, "1秒=1000毫秒", true},
        {"状态", 0x0001000A, 0x16011A01, 40, 48, 88, 16, true, false, "当前状态：关闭", true},
        {"标签2", 0x0001000A, 0x1601000E, 120, 16, 32, 24, true, false, "毫秒", true},
        {"标签1", 0x0001000A, 0x1601000C, 8, 16, 32, 24, true, false, "延迟：", true},
        {"编辑框1", 0x00010005, 0x1601000B, 48, 16, 64, 24, true, true, "", false},
        {"停止", 0x0001000B, 0x16010003, 104, 96, 56, 24, true, true, "停止(F6)", true},
        {"开始", 0x0001000B, 0x16010002, 8, 96, 56, 24, true, true, "开始(F5)", true},
    };
    const WindowDescription& window = kMainWindow;
    EXPECT_EQ(window.identifier, 1375797249u);
    ASSERT_EQ(window.units.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const UnitDescription& unit = UnitAt(i);
        SCOPED_TRACE("position " + std::to_string(i));
        EXPECT_STREQ(unit.name, row.name);
        EXPECT_EQ(static_cast<uint32_t>(unit.type), row.typeCode);
        EXPECT_EQ(unit.identifier, row.identifier);
        EXPECT_EQ(unit.left, row.left);
        EXPECT_EQ(unit.top, row.top);
        EXPECT_EQ(unit.width, row.width);
        EXPECT_EQ(unit.height, row.height);
        EXPECT_EQ(unit.visible, row.visible);
        EXPECT_EQ(unit.tabStop, row.tabStop);
        EXPECT_EQ(TextOf(unit), row.text);
        EXPECT_EQ(!std::holds_alternative<std::monostate>(unit.properties), row.storesProperties);
        // The same for every unit.
        EXPECT_FALSE(unit.disabled);
        EXPECT_EQ(unit.tabOrderKey, 0);
        EXPECT_EQ(unit.parent, 0u);
        EXPECT_EQ(unit.mousePointer, 0u);
        EXPECT_STREQ(unit.tag, "");
    }
}

TEST(MainWindowDescription, UsesFullWidthColonsInGbk) {
    EXPECT_EQ(std::string(PropertiesOf<LabelProperties>(UnitAt(5)).caption), "\xD1\xD3\xB3\xD9\xA3\xBA");
    EXPECT_EQ(std::string(PropertiesOf<LabelProperties>(UnitAt(3)).caption).substr(8, 2), "\xA3\xBA");
}

TEST(MainWindowDescription, StoresTheWindowProperties) {
    const WindowProperties w = PropertiesOf<WindowProperties>(UnitAt(0));
    EXPECT_EQ(w.border, 2);
    EXPECT_EQ(w.backgroundColour, 0xFF000000u);
    EXPECT_EQ(w.backgroundPicture, nullptr);
    EXPECT_EQ(w.pictureMode, 1);
    EXPECT_EQ(w.backgroundSound, nullptr);
    EXPECT_EQ(w.soundRepetition, 0);
    EXPECT_TRUE(w.controlBox);
    EXPECT_FALSE(w.maximiseBox);
    EXPECT_FALSE(w.minimiseBox);
    EXPECT_EQ(w.startPosition, 1);
    EXPECT_TRUE(w.movable);
    EXPECT_EQ(w.icon, nullptr);
    EXPECT_FALSE(w.enterMovesFocus);
    EXPECT_FALSE(w.escCloses);
    EXPECT_FALSE(w.f1OpensHelp);
    EXPECT_STREQ(w.helpFile, "");
    EXPECT_EQ(w.helpContext, 0);
    EXPECT_TRUE(w.shownInTaskbar);
    EXPECT_FALSE(w.draggedByAnyPoint);
    EXPECT_EQ(w.shape, 0);
    EXPECT_FALSE(w.alwaysOnTop);
    EXPECT_FALSE(w.captionAlwaysActive);
    EXPECT_STREQ(w.className, "");
}

TEST(MainWindowDescription, LabelsButtonsAndDefaults) {
    for (size_t position : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("label at " + std::to_string(position));
        const LabelProperties l = PropertiesOf<LabelProperties>(UnitAt(position));
        EXPECT_EQ(l.textEffect, 0);
        EXPECT_EQ(l.border, 0);
        EXPECT_EQ(l.gradientBorderWidth, 8);
        EXPECT_EQ(l.gradientBorderColours[0], Rgb(128, 128, 128));
        EXPECT_EQ(l.gradientBorderColours[1], Rgb(255, 255, 255));
        EXPECT_EQ(l.gradientBorderColours[2], Rgb(128, 128, 128));
        EXPECT_EQ(l.font, nullptr);
        EXPECT_EQ(l.textColour, Rgb(0, 0, 0));
        EXPECT_EQ(l.backgroundColour, 0xFF000000u);
        EXPECT_EQ(l.pictureMode, 1);
        EXPECT_EQ(l.gradientBackground, 0);
        EXPECT_EQ(l.gradientBackgroundColours[1], Rgb(255, 255, 255));
        EXPECT_EQ(l.horizontalAlignment, 0);
        EXPECT_FALSE(l.wordWrap);
        EXPECT_EQ(l.verticalAlignment, 1);
    }
    for (size_t position : {7u, 8u}) {
        const ButtonProperties b = PropertiesOf<ButtonProperties>(UnitAt(position));
        EXPECT_EQ(b.picture, nullptr);
        EXPECT_EQ(b.type, 0);
        EXPECT_EQ(b.horizontalAlignment, 1);
        EXPECT_EQ(b.verticalAlignment, 1);
        EXPECT_EQ(b.font, nullptr);
    }
    // The delay box and the timer store nothing: their types' defaults.
    const EditBoxProperties e = PropertiesOf<EditBoxProperties>(UnitAt(6));
    EXPECT_STREQ(e.text, "");
    EXPECT_EQ(e.border, 1);
    EXPECT_EQ(e.textColour, Rgb(0, 0, 0));
    EXPECT_EQ(e.backgroundColour, Rgb(255, 255, 255));
    EXPECT_TRUE(e.hideSelection);
    EXPECT_EQ(e.maximumLength, 0);
    EXPECT_FALSE(e.multiLine);
    EXPECT_EQ(e.scrollBars, 0);
    EXPECT_EQ(e.inputMode, 0);
    EXPECT_STREQ(e.passwordCharacter, "*");
    EXPECT_EQ(e.adjuster, 0);
    EXPECT_EQ(e.adjusterMaximum, 100);
    EXPECT_EQ(e.selectionStart, 0);
    EXPECT_EQ(e.selectionLength, 0);
    EXPECT_EQ(PropertiesOf<TimerProperties>(UnitAt(1)).period, 0);
}

TEST(MainWindowDescription, BindsFiveEvents) {
    struct Row {
        uint32_t unit;
        Event event;
        HandlerId handler;
    };
    const Row rows[] = {
        {0x06010000, Event::kCreated, kOnWindowCreated},
        {0x16011AB5, Event::kPeriodic, kClickTick},
        {0x16011A01, Event::kFeedback, kOnHotkeyFeedback},
        {0x16010003, Event::kClicked, kStopClicking},
        {0x16010002, Event::kClicked, kStartClicking},
    };
    const auto bindings = kMainWindow.bindings;
    ASSERT_EQ(bindings.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(bindings[i].unit, rows[i].unit) << i;
        EXPECT_EQ(bindings[i].event, rows[i].event) << i;
        EXPECT_EQ(bindings[i].handler, rows[i].handler) << i;
    }
}

TEST(MainWindowDescription, ControlsDoNotOverlap) {
    const auto units = kMainWindow.units;
    for (size_t a = 1; a < units.size(); ++a) {
        for (size_t b = a + 1; b < units.size(); ++b) {
            const UnitDescription& x = units[a];
            const UnitDescription& y = units[b];
            const bool apart = x.left + x.width <= y.left || y.left + y.width <= x.left ||
                               x.top + x.height <= y.top || y.top + y.height <= x.top;
            EXPECT_TRUE(apart || x.type == UnitType::kTimer || y.type == UnitType::kTimer)
                << x.name << " overlaps " << y.name;
        }
    }
}

}  // namespace
