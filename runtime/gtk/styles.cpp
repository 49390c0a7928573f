// The runtime's style sheets on GTK: its fixed one (the font, and sizes
// that let every control sit at its described rectangle whatever the
// theme asks for), and one per window built from its description.

#include <string>

#include "runtime/gtk/runtime_state.h"
#include "runtime/gtk/styles.h"

namespace runtime::detail {
namespace {

// What a Chinese Windows draws window texts with, SimSun at 9 points (12
// pixels), stands for here as WenQuanYi Zen Hei Sharp, whose bitmaps are
// drawn for that size; the Wine prefix of the Windows edition's tests uses
// the same.
constexpr char kBaseStyle[] = R"css(
window.runtime-window, window.runtime-window * {
  font-family: "WenQuanYi Zen Hei Sharp", sans-serif;
  font-size: 12px;
}
window.runtime-window button, window.runtime-window entry, window.runtime-window label {
  min-width: 0;
  min-height: 0;
}
window.runtime-window button { padding: 0; }
window.runtime-window entry { padding: 0 2px; }
)css";

void AddStyle(const std::string& css, guint priority) {
    GtkCssProvider* const provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.data(), static_cast<gssize>(css.size()));
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider), priority);
    g_object_unref(provider);
}

}  // namespace

std::string CssColour(uint32_t colour) {
    const uint32_t c = ResolveColour(colour);
    return "rgb(" + std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," +
           std::to_string((c >> 16) & 0xFF) + ")";
}

uint32_t ResolveColour(uint32_t colour) { return colour == kButtonFaceColour ? kSystemButtonFace : colour; }

void AddBaseStyle() { AddStyle(kBaseStyle, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION); }

void AddDescriptionStyle(const Window& window) {
    const UnitDescription& top = window.description->units.front();
    std::string css = "#" + std::string(UnitWidgetName(top.identifier).text) + " { background-color: " +
                      CssColour(PropertiesOf<WindowProperties>(top).backgroundColour) + "; }\n";
    for (const Control& control : window.controls) {
        const std::string name = "#" + std::string(UnitWidgetName(control.unit->identifier).text);
        if (control.unit->type == UnitType::kLabel) {
            const LabelProperties p = PropertiesOf<LabelProperties>(*control.unit);
            css += name + " { color: " + CssColour(p.textColour) + "; background-color: " +
                   CssColour(p.backgroundColour) + "; }\n";
        } else if (control.unit->type == UnitType::kEditBox) {
            const EditBoxProperties p = PropertiesOf<EditBoxProperties>(*control.unit);
            css += name + " { color: " + CssColour(p.textColour) + "; background-color: " +
                   CssColour(p.backgroundColour) + "; }\n";
        }
    }
    gtk_widget_add_css_class(window.widget, "runtime-window");
    AddStyle(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace runtime::detail
