// The GTK runtime in this process, on the X display the test runs on:
// MainWindow's real description with handlers that only record, the
// window's geometry, the timer's clock, the hotkeys against a key another
// client holds, and, in child processes, the fatal error box.

// GoogleTest first: Xlib's macros (None among them) would break it.
#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "ui/main_window_description.h"

namespace {

std::vector<std::string>& HandlerLog() {
    static std::vector<std::string> log;
    return log;
}

void Log(std::string entry) { HandlerLog().push_back(std::move(entry)); }
void OnWindowCreated() { Log("created"); }
void ClickTick() { Log("tick"); }
void StartClicking() { Log("start"); }
void StopClicking() { Log("stop"); }
void OnHotkeyFeedback(int32_t first, int32_t second) {
    Log("feedback " + std::to_string(first) + " " + std::to_string(second));
}

constexpr runtime::HandlerEntry kHandlers[] = {
    {ui::kOnWindowCreated, OnWindowCreated, nullptr},
    {ui::kClickTick, ClickTick, nullptr},
    {ui::kOnHotkeyFeedback, nullptr, OnHotkeyFeedback},
    {ui::kStopClicking, StopClicking, nullptr},
    {ui::kStartClicking, StartClicking, nullptr},
};
constexpr const runtime::WindowDescription* kWindows[] = {&ui::kMainWindow};
constexpr runtime::StoredProgram kProgram = {kWindows, kHandlers};
constexpr runtime::StoredProgram kNoWindows = {{}, kHandlers};

constexpr runtime::ControlRef Ref(uint32_t unit) { return {ui::kMainWindowId, unit}; }

GtkWidget* Widget(uint32_t unit) { return reinterpret_cast<GtkWidget*>(runtime::LookupHandle(Ref(unit))); }

// Runs the main loop until the condition holds or the limit passes; the
// limit only guards against a hang.
bool IterateUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    const gint64 end = g_get_monotonic_time() + gint64{limitMs} * 1000;
    while (!condition()) {
        if (g_get_monotonic_time() >= end) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(500);
    }
    return true;
}

void IterateFor(int ms) {
    IterateUntil([] { return false; }, ms);
}

int Count(const std::string& entry) {
    int n = 0;
    for (const std::string& e : HandlerLog()) n += e == entry;
    return n;
}

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        HandlerLog().clear();
        runtime::LoadWindow(ui::kMainWindowId);
        window_ = Widget(ui::kWindowUnit);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(IterateUntil([&] { return gtk_widget_get_mapped(window_) && gtk_widget_get_width(window_) > 0; }));
    }
    void TearDown() override {
        if (runtime::LookupHandle(Ref(ui::kWindowUnit)) != 0) gtk_window_destroy(GTK_WINDOW(window_));
        IterateFor(20);
    }
    GtkWidget* window_ = nullptr;
};

TEST_F(MainWindowTest, PutsEveryControlAtItsRectangleInAClientAreaAsLargeAsWindowsGives) {
    EXPECT_EQ(HandlerLog(), std::vector<std::string>{"created"});
    GtkWidget* const content = gtk_window_get_child(GTK_WINDOW(window_));
    EXPECT_EQ(gtk_widget_get_width(content), 171);
    EXPECT_EQ(gtk_widget_get_height(content), 131);
    for (const runtime::UnitDescription& unit : ui::kMainWindow.units.subspan(1)) {
        if (unit.type == runtime::UnitType::kTimer) {
            EXPECT_EQ(Widget(unit.identifier), nullptr) << "a timer has no widget";
            continue;
        }
        // The whole box the control was given, its style's margins included.
        GtkAllocation box;
        gtk_widget_get_allocation(Widget(unit.identifier), &box);
        EXPECT_EQ(box.x, unit.left) << unit.name;
        EXPECT_EQ(box.y, unit.top) << unit.name;
        EXPECT_EQ(box.width, unit.width) << unit.name;
        EXPECT_EQ(box.height, unit.height) << unit.name;
    }

    // Centred on the screen, as Windows centres the window.
    Display* const x = XDisplay();
    const ::Window xid = gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window_)));
    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, xid, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    EXPECT_EQ(left, (WidthOfScreen(DefaultScreenOfDisplay(x)) - 171) / 2);
    EXPECT_EQ(top, (HeightOfScreen(DefaultScreenOfDisplay(x)) - 131) / 2);
}

TEST_F(MainWindowTest, ShowsTheCaptionsAndGivesTheFocusToStart) {
    const struct {
        uint32_t unit;
        const char* text;
    } captions[] = {{ui::kDelayLabelUnit, "延迟："}, {ui::kUnitLabelUnit, "毫秒"}, {ui::kStatusLabelUnit, "当前状态：关闭"},
                    {ui::kHintLabelUnit, "1秒=1000毫秒"}};
    for (const auto& c : captions) EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Widget(c.unit))), c.text);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Widget(ui::kStartButtonUnit))), "开始(F5)");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Widget(ui::kStopButtonUnit))), "停止(F6)");
    EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(window_)), Widget(ui::kStartButtonUnit));

    runtime::WriteTextProperty(Ref(ui::kStatusLabelUnit), runtime::kFirstTypeProperty, "当前状态：开启");
    char* const caption = runtime::ReadTextProperty(Ref(ui::kStatusLabelUnit), runtime::kFirstTypeProperty);
    EXPECT_STREQ(caption, "当前状态：开启");
    runtime::Free(caption);
    EXPECT_EQ(runtime::ReadTextProperty(Ref(ui::kDelayBoxUnit), runtime::kFirstTypeProperty), nullptr)
        << "an empty box reads as no text";
}

// The clock keeps its grid: after the loop was kept busy for ten periods,
// one tick comes, not ten at once.
TEST_F(MainWindowTest, TimerTicksOnceAfterABusySpellAndNeverInABurst) {
    const runtime::ControlRef timer = Ref(ui::kTimerUnit);
    runtime::WriteIntProperty(timer, runtime::kFirstTypeProperty, 20);
    ASSERT_TRUE(IterateUntil([] { return Count("tick") >= 1; }));
    g_usleep(200 * 1000);  // ten periods without the loop
    HandlerLog().clear();
    // The clock is due: one pass of the loop dispatches it, once.
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(Count("tick"), 1);
    runtime::WriteIntProperty(timer, runtime::kFirstTypeProperty, 0);
    HandlerLog().clear();
    IterateFor(60);
    EXPECT_EQ(Count("tick"), 0) << "a stopped timer";
}

// A period of 1 ms ticks about every millisecond: there is no 10 ms floor,
// which would allow at most 30 ticks here.
TEST_F(MainWindowTest, TimerHasNoTenMillisecondFloor) {
    runtime::WriteIntProperty(Ref(ui::kTimerUnit), runtime::kFirstTypeProperty, 1);
    IterateFor(300);
    runtime::WriteIntProperty(Ref(ui::kTimerUnit), runtime::kFirstTypeProperty, 0);
    EXPECT_GT(Count("tick"), 60);
    EXPECT_EQ(runtime::ReadIntProperty(Ref(ui::kTimerUnit), runtime::kFirstTypeProperty), 0);
}

void PressKey(Display* x, KeySym key, KeySym modifier = NoSymbol) {
    if (modifier != NoSymbol) XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), False, CurrentTime);
    if (modifier != NoSymbol) XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), False, CurrentTime);
    XFlush(x);
}

// Another client holds the bare F5: its registration fails silently and
// still uses up its identifier, F6 gets the next one and arrives as the
// label's feedback event; F5 and Ctrl+F6 are not ours.
TEST_F(MainWindowTest, HotkeyHeldByAnotherClientIsAbsentAndTheOtherOneArrives) {
    Display* const other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_F5), 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    const runtime::WindowHandle window = runtime::LookupHandle(Ref(ui::kWindowUnit));
    const runtime::WindowHandle label = runtime::LookupHandle(Ref(ui::kStatusLabelUnit));
    EXPECT_EQ(runtime::RegisterGlobalHotkey(window, label, 0, 116), 0);
    EXPECT_EQ(runtime::RegisterGlobalHotkey(window, label, 0, 117), 33002);

    Display* const x = XDisplay();
    PressKey(x, XK_F6);
    EXPECT_TRUE(IterateUntil([] { return Count("feedback 33002 0") == 1; }));
    HandlerLog().clear();
    PressKey(x, XK_F5);
    PressKey(x, XK_F6, XK_Control_L);
    IterateFor(200);
    EXPECT_EQ(HandlerLog(), std::vector<std::string>{});
    // With CapsLock on, F6 is the hotkey all the same.
    PressKey(x, XK_Caps_Lock);
    PressKey(x, XK_F6);
    EXPECT_TRUE(IterateUntil([] { return Count("feedback 33002 0") == 1; }));
    PressKey(x, XK_Caps_Lock);
    XCloseDisplay(other);
}

// Child modes: the fatal error box, watched from inside. A timer finds the
// box, reports its title and text, and presses its button (or, for
// "second", reports a second fatal error while the box is up).
void Say(const std::string& line) {
    const std::string text = line + "\n";
    if (write(STDOUT_FILENO, text.data(), text.size()) < 0) return;
}

void ExitRoutine() { Say("exit routine"); }

GtkWidget* FindChild(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c != nullptr; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = FindChild(c, type)) return found;
    return nullptr;
}

// Every box that shows is reported once; the first one is pressed away,
// or, in "second", met with another fatal error. A box shown again while
// one is up would be reported and pressed away too.
gboolean WatchForBoxes(gpointer mode) {
    static GtkWidget* seen[4] = {};
    GListModel* const toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* const window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
        g_object_unref(window);  // the list keeps its own reference
        if (!gtk_widget_get_visible(GTK_WIDGET(window)) || g_strcmp0(gtk_window_get_title(window), "错误") != 0) continue;
        int n = 0;
        while (n < 4 && seen[n] != nullptr && seen[n] != GTK_WIDGET(window)) ++n;
        if (n == 4 || seen[n] != nullptr) continue;
        seen[n] = GTK_WIDGET(window);
        Say(std::string("box: ") + gtk_label_get_text(GTK_LABEL(FindChild(GTK_WIDGET(window), GTK_TYPE_LABEL))));
        if (n == 0 && std::strcmp(static_cast<const char*>(mode), "second") == 0) runtime::FatalRuntimeError("again", 0);
        g_signal_emit_by_name(FindChild(GTK_WIDGET(window), GTK_TYPE_BUTTON), "clicked");
    }
    return G_SOURCE_CONTINUE;
}

int RunChild(const char* mode) {
    runtime::SetExitRoutine(ExitRoutine);
    // It must also run inside its own call, when the box it met with a
    // second error were to show another box.
    GSource* const watch = g_timeout_source_new(50);
    g_source_set_can_recurse(watch, TRUE);
    g_source_set_callback(watch, WatchForBoxes, const_cast<char*>(mode), nullptr);
    g_source_attach(watch, nullptr);
    const std::string m = mode;
    if (m == "no-windows") runtime::InitRuntime(&kNoWindows);
    runtime::InitRuntime(&kProgram);
    if (m == "unknown-window") runtime::LoadWindow(ui::kMainWindowId + 1);
    if (m == "allocation" || m == "second") runtime::Allocate(SIZE_MAX / 2);
    Say("returned");
    return 0;
}

std::string SelfPath() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
}

struct ChildResult {
    int status;
    std::string output;
};

ChildResult RunChildProcess(const std::string& mode) {
    const std::string command = "'" + SelfPath() + "' --child " + mode;
    FILE* const pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[256];
    while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(FatalErrorBox, ShowsItsTextOnceAndEndsWith255WithoutTheExitRoutine) {
    const struct {
        const char* mode;
        std::string output;
    } cases[] = {
        {"no-windows", "box: 运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n\n"},
        {"unknown-window", "box: 运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n\n"},
        {"allocation", "box: 运行时出错!\r\n\r\n错误信息：分配 " + std::to_string(SIZE_MAX / 2) + " 字节内存失败!\r\n\n"},
        // A second fatal error while the box is up ends the process at once.
        {"second", "box: 运行时出错!\r\n\r\n错误信息：分配 " + std::to_string(SIZE_MAX / 2) + " 字节内存失败!\r\n\n"},
    };
    for (const auto& c : cases) {
        const ChildResult result = RunChildProcess(c.mode);
        EXPECT_EQ(result.status, 255) << c.mode;
        EXPECT_EQ(result.output, c.output) << c.mode;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    runtime::InitRuntime(&kProgram);
    return RUN_ALL_TESTS();
}
