#pragma once
// The shape of a stored window description: a window, its controls with
// their geometry, flags and type-specific properties, and which event of
// which unit runs which handler. The runtime builds windows from it; the
// handlers are the program's, known to the runtime only by an identifier.

#include <cstdint>
#include <span>
#include <variant>

#include "runtime/colour.h"

namespace runtime {

enum class UnitType : uint32_t {
    kWindow = 0x00010001,
    kEditBox = 0x00010005,
    kLabel = 0x0001000A,
    kButton = 0x0001000B,
    kTimer = 0x00010020,
};

// Colours are Rgb values (runtime/colour.h); this one stands for the
// button-face colour, taken anew at each paint so that it follows the
// colour scheme.
inline constexpr uint32_t kButtonFaceColour = 0xFF000000;

// Numbers of the properties shared by every type; a type's own start at 8.
enum PropertyNumber : int32_t {
    kLeft = 0,
    kTop = 1,
    kWidth = 2,
    kHeight = 3,
    kTag = 4,
    kVisible = 5,
    kDisabled = 6,
    kMousePointer = 7,
    kFirstTypeProperty = 8,
};

struct WindowProperties {  // 8..31
    const char* title = "";
    int32_t border = 2;
    uint32_t backgroundColour = kButtonFaceColour;
    const char* backgroundPicture = nullptr;
    int32_t pictureMode = 1;
    const char* backgroundSound = nullptr;
    int32_t soundRepetition = 0;
    bool controlBox = true;
    bool maximiseBox = false;
    bool minimiseBox = false;
    int32_t startPosition = 1;  // 1: centred on the screen
    bool movable = true;
    const char* icon = nullptr;
    bool enterMovesFocus = false;
    bool escCloses = false;
    bool f1OpensHelp = false;
    const char* helpFile = "";
    int32_t helpContext = 0;
    bool shownInTaskbar = true;
    bool draggedByAnyPoint = false;
    int32_t shape = 0;
    bool alwaysOnTop = false;
    bool captionAlwaysActive = false;
    const char* className = "";
};

struct LabelProperties {  // 8..28
    const char* caption = "";
    int32_t textEffect = 0;
    int32_t border = 0;
    int32_t gradientBorderWidth = 8;
    uint32_t gradientBorderColours[3] = {Rgb(128, 128, 128), Rgb(255, 255, 255), Rgb(128, 128, 128)};
    const char* font = nullptr;
    uint32_t textColour = Rgb(0, 0, 0);
    uint32_t backgroundColour = kButtonFaceColour;
    const char* backgroundPicture = nullptr;
    int32_t pictureMode = 1;
    int32_t gradientBackground = 0;
    uint32_t gradientBackgroundColours[3] = {Rgb(128, 128, 128), Rgb(255, 255, 255), Rgb(128, 128, 128)};
    int32_t horizontalAlignment = 0;  // left
    bool wordWrap = false;
    int32_t verticalAlignment = 1;  // centred
    const char* dataSource = "";
    const char* dataColumn = "";
};

struct EditBoxProperties {  // 8..28; property 26, the selected text, lives only at run time
    const char* text = "";
    int32_t border = 1;  // sunken client edge
    uint32_t textColour = Rgb(0, 0, 0);
    uint32_t backgroundColour = Rgb(255, 255, 255);
    const char* font = nullptr;
    bool hideSelection = true;
    int32_t maximumLength = 0;  // 0: the largest the system allows
    bool multiLine = false;
    int32_t scrollBars = 0;
    int32_t alignment = 0;
    int32_t inputMode = 0;
    const char* passwordCharacter = "*";
    int32_t caseConversion = 0;
    int32_t adjuster = 0;
    int32_t adjusterMinimum = 0;
    int32_t adjusterMaximum = 100;
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
    const char* dataSource = "";
    const char* dataColumn = "";
};

struct ButtonProperties {  // 8..13
    const char* picture = nullptr;
    int32_t type = 0;  // 0: push button, not the default one
    const char* caption = "";
    int32_t horizontalAlignment = 1;
    int32_t verticalAlignment = 1;
    const char* font = nullptr;
};

struct TimerProperties {  // 8
    int32_t period = 0;
};

// std::monostate: the unit stores no properties and its type's defaults apply.
using TypeProperties =
    std::variant<std::monostate, WindowProperties, LabelProperties, EditBoxProperties, ButtonProperties, TimerProperties>;

struct UnitDescription {
    uint32_t identifier = 0;
    UnitType type = UnitType::kWindow;
    const char* name = "";
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = true;
    bool disabled = false;
    bool tabStop = false;
    int32_t tabOrderKey = 0;
    uint32_t parent = 0;  // 0: the window itself
    uint32_t mousePointer = 0;
    const char* tag = "";
    TypeProperties properties;
};

enum class Event { kCreated, kPeriodic, kFeedback, kClicked };
inline constexpr int kEventKinds = 4;

// The message that raises a label's feedback event: its wParam and lParam
// become the handler's two arguments.
inline constexpr uint32_t kLabelFeedbackMessage = 32885;

// A window or control as the platform knows it (an HWND on Windows, a
// widget on GTK), passed through without looking; 0 is none.
using WindowHandle = uintptr_t;

// Names a handler of the program. Its meaning is the program's own: the
// runtime only matches it against the handler table it is given.
using HandlerId = uint32_t;

struct EventBinding {
    uint32_t unit = 0;
    Event event = Event::kCreated;
    HandlerId handler = 0;
};

struct WindowDescription {
    uint32_t identifier = 0;
    std::span<const UnitDescription> units;  // the window itself first
    std::span<const EventBinding> bindings;
};

// A unit's properties of type T: the stored ones, or the type's defaults.
template <typename T>
T PropertiesOf(const UnitDescription& unit) {
    if (const T* stored = std::get_if<T>(&unit.properties)) return *stored;
    return T{};
}

}  // namespace runtime
