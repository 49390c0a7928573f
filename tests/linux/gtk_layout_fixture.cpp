// A GTK 4 window laid out as the clicker's will be (labels, the delay box
// and two buttons at the same rectangles, the same texts), so that the test
// tools can be tried on real GTK widgets before the clicker exists: what
// AT-SPI reports for each, where their pixels land, what typing does.
//
//   gtk_layout_fixture [--title TITLE] [--style outlined|adwaita]
//
// --style outlined (default): CSS takes away every minimum size, padding,
//   margin, shadow and focus ring, and gives the buttons and the entry a
//   1-pixel border of RGB(0,60,115), so that each widget's border box is
//   exactly the rectangle asked for and its outline can be found on screen.
// --style adwaita: GTK's own theme; widgets grow past the rectangles where
//   the theme's minimum sizes and padding ask for more.
// The buttons set the status label: 开始(F5) to 当前状态：开启, 停止(F6) to
// 当前状态：关闭, so that a reader can be seen to follow a change.
//
// Once the window has been laid out, prints one line per widget on stdout:
//   widget NAME border=X,Y,W,H content=X,Y,W,H
// in window coordinates: the border box (gtk_widget_compute_bounds) and the
// content box (the widget's origin and gtk_widget_get_width/height).

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kOutlinedCss =
    "window, fixed, label, button, entry, text {"
    "  min-width: 0; min-height: 0; padding: 0; margin: 0; box-shadow: none; outline: none; }"
    "window { font-size: 12px; }"
    "button, entry { border: 1px solid rgb(0,60,115); border-radius: 0; background: white; }";

struct Placed {
    const char* name;
    GtkWidget* widget;
};

std::vector<Placed> g_widgets;
GtkWidget* g_status = nullptr;

void Put(GtkWidget* fixed, const char* name, GtkWidget* widget, int x, int y, int width, int height) {
    gtk_widget_set_size_request(widget, width, height);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
    g_widgets.push_back({name, widget});
}

void PrintBoxes() {
    for (const Placed& placed : g_widgets) {
        GtkWidget* widget = placed.widget;
        GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(widget));
        graphene_rect_t border;
        double x = 0, y = 0;
        if (!gtk_widget_compute_bounds(widget, root, &border) ||
            !gtk_widget_translate_coordinates(widget, root, 0, 0, &x, &y)) {
            std::printf("widget %s unplaced\n", placed.name);
            continue;
        }
        std::printf("widget %s border=%d,%d,%d,%d content=%d,%d,%d,%d\n", placed.name,
                    static_cast<int>(border.origin.x), static_cast<int>(border.origin.y),
                    static_cast<int>(border.size.width), static_cast<int>(border.size.height), static_cast<int>(x),
                    static_cast<int>(y), gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    }
    std::fflush(stdout);
}

void OnMapped(GtkWidget*, gpointer) {
    // Mapped comes before the first layout: print after it.
    g_idle_add_full(G_PRIORITY_LOW, [](gpointer) -> gboolean {
        PrintBoxes();
        return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
}

void SetStatus(GtkButton*, gpointer text) {
    gtk_label_set_text(GTK_LABEL(g_status), static_cast<const char*>(text));
}

struct Options {
    const char* title = "layout fixture";
    bool outlined = true;
};

void Activate(GtkApplication* app, gpointer data) {
    const Options* options = static_cast<const Options*>(data);
    if (options->outlined) {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kOutlinedCss, -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), options->title);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, 168, 128);
    gtk_window_set_child(GTK_WINDOW(window), fixed);

    Put(fixed, "delay_label", gtk_label_new("延迟："), 8, 16, 32, 24);
    GtkWidget* entry = gtk_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(entry), "100");
    Put(fixed, "delay_entry", entry, 48, 16, 64, 24);
    Put(fixed, "ms_label", gtk_label_new("毫秒"), 120, 16, 32, 24);
    g_status = gtk_label_new("当前状态：关闭");
    Put(fixed, "status_label", g_status, 40, 48, 88, 16);
    Put(fixed, "hint_label", gtk_label_new("1秒=1000毫秒"), 48, 72, 72, 16);
    GtkWidget* start = gtk_button_new_with_label("开始(F5)");
    g_signal_connect(start, "clicked", G_CALLBACK(SetStatus), const_cast<char*>("当前状态：开启"));
    Put(fixed, "start_button", start, 8, 96, 56, 24);
    GtkWidget* stop = gtk_button_new_with_label("停止(F6)");
    g_signal_connect(stop, "clicked", G_CALLBACK(SetStatus), const_cast<char*>("当前状态：关闭"));
    Put(fixed, "stop_button", stop, 104, 96, 56, 24);

    g_signal_connect(window, "map", G_CALLBACK(OnMapped), nullptr);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
    static Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            options.title = argv[++i];
        } else if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) {
            options.outlined = std::strcmp(argv[++i], "adwaita") != 0;
        } else {
            std::fprintf(stderr, "usage: gtk_layout_fixture [--title TITLE] [--style outlined|adwaita]\n");
            return 2;
        }
    }
    GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(Activate), &options);
    // Our options are not GApplication's: it sees only the program's name.
    const int status = g_application_run(G_APPLICATION(app), 1, argv);
    g_object_unref(app);
    return status;
}
