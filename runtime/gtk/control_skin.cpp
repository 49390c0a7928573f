// The control skin on GTK: the same looks as on Windows, from the same
// colour table (runtime/skin_rules.h), as a style sheet over every push
// button and edit box of the program, its message boxes' included. It is
// built when the skin is switched on, for the style asked for.
//
// A skinned button's rings, from the outside in, as the Windows skin
// paints them: one pixel of the window's face (the button's transparent
// margin), the outline with its corners softened halfway to the face
// (shadows cast into the margin: one per side, and under them a ring of
// the softened colour that shows at the corners only), the two-pixel state
// band (the button's own background), and the face (its caption's
// background, two pixels in), on which the focus dots run.

#include <algorithm>
#include <string>

#include "runtime/gtk/runtime_state.h"
#include "runtime/gtk/styles.h"
#include "runtime/skin_rules.h"

namespace runtime {
namespace {

using detail::CssColour;

// Row by row as Windows fills a vertical gradient: the top colour in the
// first row, and each row below a step of (bottom - top) / height further,
// the colours taken at the rows' middles.
std::string Gradient(const runtime::Gradient& g) {
    if (g.top == g.bottom) return "image(" + CssColour(g.top) + ")";
    return "linear-gradient(to bottom, " + CssColour(g.top) + " 0.5px, " + CssColour(g.bottom) +
           " calc(100% + 0.5px))";
}

// GTK paints a list of shadows in its order, each over the ones before
// (not the other way round, as the web does): the softened ring first.
std::string Outline(uint32_t outline, uint32_t face) {
    const std::string o = CssColour(outline);
    return "0 0 0 1px " + CssColour(Blend(outline, face)) + ", 0 -1px " + o + ", 0 1px " + o + ", -1px 0 " + o +
           ", 1px 0 " + o;
}

// One state's rules: the button (outline and band) and its caption (face,
// text, the pressed shift). The focus dots are a rule of their own.
std::string ButtonRules(const std::string& selectors, const ButtonLook& look) {
    std::string css = selectors + " {\n  box-shadow: " + Outline(look.outline, look.frame) + ";\n";
    css += "  background-image: " + (look.band ? Gradient(look.bandColours) : Gradient(look.face)) + ";\n}\n";
    std::string captions;
    for (size_t start = 0; start < selectors.size();) {
        const size_t comma = std::min(selectors.find(',', start), selectors.size());
        captions += (captions.empty() ? "" : ",") + selectors.substr(start, comma - start) + " > label";
        start = comma + 1;
    }
    css += captions + " {\n  background-image: " + Gradient(look.face) + ";\n";
    css += "  color: " + CssColour(look.text) + ";\n";
    // Two pixels on the left and the top move a centred caption by one.
    css += look.captionShift != 0 ? "  padding: 2px 0 0 2px;\n" : "  padding: 0;\n";
    return css + "}\n";
}

std::string SkinStyle(int32_t style) {
    const uint32_t face = detail::kSystemButtonFace;
    std::string css = R"css(
button {
  all: unset;
  margin: 2px;
}
button > label {
  margin: 2px;
  min-width: 0;
  min-height: 0;
  text-shadow: none;
  outline: none;
  transition: none;
}
)css";
    // Every selector has the same weight, so the later rule wins: the state
    // shown is the first of disabled, pressed, hot, focused (or default),
    // normal.
    css += ButtonRules("button", LookOfButton(style, ButtonState::kNormal, false, face));
    css += ButtonRules("button:focus, button.default", LookOfButton(style, ButtonState::kFocused, false, face));
    css += ButtonRules("button:hover", LookOfButton(style, ButtonState::kHot, false, face));
    css += ButtonRules("button:active", LookOfButton(style, ButtonState::kPressed, false, face));
    css += ButtonRules("button:disabled", LookOfButton(style, ButtonState::kDisabled, false, face));
    // The focus dots, along the inner edge of the band, but not on a
    // disabled button.
    css += "button:focus > label {\n  outline: 1px dotted black;\n  outline-offset: -1px;\n}\n";
    css += "button:disabled > label {\n  outline: none;\n}\n";

    const EditLook edit = LookOfEdit(style, false, Rgb(255, 255, 255), face);
    const EditLook dim = LookOfEdit(style, true, Rgb(255, 255, 255), face);
    css += "entry {\n  border: 1px solid " + CssColour(edit.outline) + ";\n  border-radius: 0;\n";
    css += "  box-shadow: inset 0 0 0 1px " + CssColour(edit.inner) + ";\n";
    css += "  outline: none;\n  background-image: none;\n  transition: none;\n  padding: 0 3px;\n}\n";
    css += "entry:disabled, entry.read-only {\n  box-shadow: inset 0 0 0 1px " + CssColour(dim.inner) + ";\n}\n";
    return css;
}

struct SkinState {
    int32_t style = 0;
    GtkCssProvider* provider = nullptr;  // while the skin is on
};

constinit SkinState skinState;

int32_t SwitchOff() {
    if (skinState.provider == nullptr) return 0;
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(skinState.provider));
    g_object_unref(skinState.provider);
    skinState.provider = nullptr;
    return 1;
}

int32_t SwitchOn() {
    const std::string css = SkinStyle(skinState.style);
    skinState.provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(skinState.provider, css.data(), static_cast<gssize>(css.size()));
    // Above the runtime's own sheets and the theme's.
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(skinState.provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_USER);
    return 1;
}

}  // namespace

int32_t SetSkinStyle(int32_t style) {
    skinState.style = style;
    if (!IsSkinStyle(style)) return SwitchOff();
    SwitchOff();
    return SwitchOn();
}

}  // namespace runtime
