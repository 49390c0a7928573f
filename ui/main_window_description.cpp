/*
 * Builds MainWindow's description as constant data: the window's properties, a table of units
 * giving each control's type, name, position, size, visibility, tab stop and type-specific
 * properties, and a table binding unit events to handler ids. Label, Button and Unit fill in the
 * fields the controls share, so each table row states only what differs. kMainWindow joins the
 * window id, the units and the bindings, and the header exports it.
 */
#include "ui/main_window_description.h"

namespace ui {
namespace {

using runtime::ButtonProperties;
using runtime::EventBinding;
using runtime::kButtonFaceColour;
using runtime::LabelProperties;
using runtime::Rgb;
using runtime::TypeProperties;
using runtime::UnitDescription;
using runtime::UnitType;
using runtime::WindowProperties;
using Event = runtime::Event;

// The window row of kUnits passes this record as its properties; with the maximise and minimise
// boxes off and a fixed frame, the 177 by 156 size stays as given.
constexpr WindowProperties kWindow = {
    .title = "鼠标连点器ByPellorin",
    .border = 2,  // fixed frame, normal caption
    .backgroundColour = kButtonFaceColour,
    .backgroundPicture = nullptr,
    .pictureMode = 1,
    .backgroundSound = nullptr,
    .soundRepetition = 0,
    .controlBox = true,
    .maximiseBox = false,
    .minimiseBox = false,
    .startPosition = 1,  // centred
    .movable = true,
    .icon = nullptr,  // the program's icon
    .enterMovesFocus = false,
    .escCloses = false,
    .f1OpensHelp = false,
    .helpFile = "",
    .helpContext = 0,
    .shownInTaskbar = true,
    .draggedByAnyPoint = false,
    .shape = 0,
    .alwaysOnTop = false,
    .captionAlwaysActive = false,
    .className = "",
};

// The four labels store the same values but for the caption.
constexpr LabelProperties Label(const char* caption) {
    // Only the caption varies, so changing any other value here changes all four labels at once.
    return {
        .caption = caption,
        .textEffect = 0,
        .border = 0,
        .gradientBorderWidth = 8,
        .gradientBorderColours = {Rgb(128, 128, 128), Rgb(255, 255, 255), Rgb(128, 128, 128)},
        .font = nullptr,
        .textColour = Rgb(0, 0, 0),
        .backgroundColour = kButtonFaceColour,
        .backgroundPicture = nullptr,
        .pictureMode = 1,
        .gradientBackground = 0,
        .gradientBackgroundColours = {Rgb(128, 128, 128), Rgb(255, 255, 255), Rgb(128, 128, 128)},
        .horizontalAlignment = 0,
        .wordWrap = false,
        .verticalAlignment = 1,
        .dataSource = "",
        .dataColumn = "",
    };
}

// Start and Stop differ only in caption; both are centred horizontally and vertically.
constexpr ButtonProperties Button(const char* caption) {
    return {.picture = nullptr,
            .type = 0,
            .caption = caption,
            .horizontalAlignment = 1,
            .verticalAlignment = 1,
            .font = nullptr};
}

// Every unit is built enabled, with parent 0, tab order key 0 and an empty tag; a unit that needs
// other values must be written without this helper.
constexpr UnitDescription Unit(uint32_t identifier, UnitType type, const char* name, int32_t left, int32_t top,
                               int32_t width, int32_t height, bool visible, bool tabStop, TypeProperties properties) {
    return {.identifier = identifier,
            .type = type,
            .name = name,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .visible = visible,
            .disabled = false,
            .tabStop = tabStop,
            .tabOrderKey = 0,
            .parent = 0,
            .mousePointer = 0,
            .tag = "",
            .properties = properties};
}

// Named flags keep the visible and tab-stop columns of kUnits readable; only the edit box and the
// two buttons take tab stops.
constexpr bool kShown = true, kHidden = false;
constexpr bool kTabStop = true, kNoTabStop = false;
// The timer and the edit box carry this empty std::monostate in place of type-specific properties.
constexpr std::monostate kDefaults{};

// In list order; the runtime creates the controls from the bottom up.
constexpr UnitDescription kUnits[] = {
    //   identifier        type                name       left top  w    h   visible  tab stop    properties
    Unit(kWindowUnit,      UnitType::kWindow,  "",         50, 50, 177, 156, kShown,  kNoTabStop, kWindow),
    Unit(kTimerUnit,       UnitType::kTimer,   "时钟1",   144, 48,  26,  26, kHidden, kNoTabStop, kDefaults),
    Unit(kHintLabelUnit,   UnitType::kLabel,   "标签3",    48, 72,  72,  16, kShown,  kNoTabStop, Label("1秒=1000毫秒")),
    Unit(kStatusLabelUnit, UnitType::kLabel,   "状态",     40, 48,  88,  16, kShown,  kNoTabStop, Label("当前状态：关闭")),
    Unit(kUnitLabelUnit,   UnitType::kLabel,   "标签2",   120, 16,  32,  24, kShown,  kNoTabStop, Label("毫秒")),
    Unit(kDelayLabelUnit,  UnitType::kLabel,   "标签1",     8, 16,  32,  24, kShown,  kNoTabStop, Label("延迟：")),
    Unit(kDelayBoxUnit,    UnitType::kEditBox, "编辑框1",  48, 16,  64,  24, kShown,  kTabStop,   kDefaults),
    Unit(kStopButtonUnit,  UnitType::kButton,  "停止",    104, 96,  56,  24, kShown,  kTabStop,   Button("停止(F6)")),
    Unit(kStartButtonUnit, UnitType::kButton,  "开始",      8, 96,  56,  24, kShown,  kTabStop,   Button("开始(F5)")),
};

// Each entry maps a unit and one of its events to a MainWindowHandler id. The hint, unit and delay
// labels and the delay box have no entry, so none of their events reach a handler.
constexpr EventBinding kBindings[] = {
    {kWindowUnit, Event::kCreated, kOnWindowCreated},
    {kTimerUnit, Event::kPeriodic, kClickTick},
    {kStatusLabelUnit, Event::kFeedback, kOnHotkeyFeedback},
    {kStopButtonUnit, Event::kClicked, kStopClicking},
    {kStartButtonUnit, Event::kClicked, kStartClicking},
};

}  // namespace

// constinit requires constant initialization, so the description is complete before any dynamic
// initializer in another file can read it.
constinit const runtime::WindowDescription kMainWindow = {kMainWindowId, kUnits, kBindings};

}  // namespace ui
