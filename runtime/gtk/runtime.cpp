// The GTK side of the runtime: start-up on an X display, the one loop, the
// orderly end, and the heap.

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "runtime/fatal_error_text.h"
#include "runtime/gtk/runtime_state.h"

namespace runtime {
namespace detail {
namespace {

constinit State state;

// SIGINT, SIGTERM and SIGHUP end the program as closing its windows does,
// inside the loop and so never in the middle of a click; the exit code then
// says which signal it was, as a shell expects.
gboolean OnEndSignal(gpointer signal) {
    state.quitCode = 128 + GPOINTER_TO_INT(signal);
    while (state.windows != nullptr) {
        Window* const window = state.windows;
        gtk_window_destroy(GTK_WINDOW(window->widget));
        if (state.windows == window) break;  // not gone: do not spin
    }
    state.loopEnded = true;
    return G_SOURCE_CONTINUE;
}

}  // namespace

State& Runtime() { return state; }

void RaiseEvent(const HandlerEntry* handler, int32_t first, int32_t second) {
    // Dropped, not queued, while a build runs; none after the end, when the
    // descriptions they were bound through are gone.
    if (state.eventsSuspended || state.ending || handler == nullptr) return;
    if (handler->plain != nullptr) handler->plain();
    if (handler->feedback != nullptr) handler->feedback(first, second);
}

Control* FindControl(ControlRef ref) {
    for (Window* window = state.windows; window != nullptr; window = window->next) {
        if (window->description->identifier != ref.window) continue;
        for (Control& control : window->controls)
            if (control.unit->identifier == ref.unit) return &control;
    }
    return nullptr;
}

Control* FindControlByWidget(GtkWidget* widget) {
    if (widget == nullptr) return nullptr;
    for (Window* window = state.windows; window != nullptr; window = window->next)
        for (Control& control : window->controls)
            if (control.widget == widget) return &control;
    return nullptr;
}

void AfterDestroy(Window* window) {
    for (Control& control : window->controls) {
        control.timer.Destroy();
        control.timerCalls.Close();
        control.widget = nullptr;
    }
    window->widget = nullptr;
    if (!window->listed) return;  // a failed build: its builder frees it
    for (Window** link = &state.windows; *link != nullptr; link = &(*link)->next) {
        if (*link == window) {
            *link = window->next;
            break;
        }
    }
    HeapRecord<Window>::Destroy(window);
    if (state.windows == nullptr && state.loopStarted) state.loopEnded = true;
}

}  // namespace detail

using detail::Runtime;

namespace detail {
namespace {

// The program's name, as X knows it (WM_CLASS "clicker", "Clicker") and a
// desktop entry finds the window by: the executable's file name, as
// Windows groups a program's windows by its executable.
void NameTheProgram() {
    if (g_get_prgname() != nullptr) return;
    char* const path = g_file_read_link("/proc/self/exe", nullptr);
    if (path == nullptr) return;
    char* const name = g_path_get_basename(path);
    g_set_prgname(name);
    g_free(name);
    g_free(path);
}

}  // namespace
}  // namespace detail

void InitRuntime(const StoredProgram* program) {
    detail::State& state = Runtime();
    detail::NameTheProgram();
    // X11 only: the clicks and the global keys are X's. Under Wayland the
    // program runs through XWayland and reaches X programs alone.
    gdk_set_allowed_backends("x11");
    // A window this small draws faster and in a fraction of the memory
    // with cairo than through OpenGL, which without a GPU is a software
    // renderer of its own with its threads. Unused, GL is not even set up:
    // GDK would still load it when it opens the display (9 threads and
    // 92 MB resident against 4 and 32). GSK_RENDERER and GDK_DEBUG still
    // decide where they are set.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    g_setenv("GDK_DEBUG", "gl-disable", FALSE);
    const char* const wayland = std::getenv("WAYLAND_DISPLAY");
    if (!gtk_init_check()) {
        std::fputs("clicker: no X display to open (is DISPLAY set?)\n", stderr);
        std::exit(1);
    }
    if (wayland != nullptr && *wayland != '\0')
        std::fputs("clicker: running through XWayland: its clicks and keys reach X programs only\n", stderr);
    // Texts on whole pixels, as Windows draws them: the window texts'
    // face carries bitmaps drawn for 12 pixels, which stay crisp only
    // there.
    g_object_set(gtk_settings_get_default(), "gtk-hint-font-metrics", TRUE, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        g_unix_signal_add(signal, detail::OnEndSignal, GINT_TO_POINTER(signal));
    if (program == nullptr || program->windows.empty()) FatalRuntimeError(kDescriptionsUnreadable, 0);
    state.program = program;
    detail::AddBaseStyle();
}

void SetExitRoutine(void (*routine)()) { Runtime().exitRoutine = routine; }

void LoadWindow(uint32_t windowId) {
    const detail::State& state = Runtime();
    const WindowDescription* found = nullptr;
    if (state.program != nullptr)
        for (const WindowDescription* window : state.program->windows)
            if (window->identifier == windowId) found = window;
    if (found == nullptr || !detail::BuildWindow(*found)) FatalRuntimeError(kStartWindowFailed, 0);
}

void RunMessageLoop() {
    detail::State& state = Runtime();
    state.loopStarted = true;
    if (state.windows == nullptr) return;
    while (!state.loopEnded) g_main_context_iteration(nullptr, TRUE);
}

int LastQuitCode() { return Runtime().quitCode; }

void EndProgram() {
    detail::State& state = Runtime();
    state.ending = true;
    state.program = nullptr;
    if (void (*const routine)() = state.exitRoutine) {
        state.exitRoutine = nullptr;
        routine();
    }
    // Whatever is still queued for the X server goes out before the end.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

void* Allocate(size_t bytes) {
    void* const block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) {
        FixedText<64> message;
        ComposeAllocationFailedMessage(message, bytes);
        FatalRuntimeError(message.c_str(), 0);
    }
    return block;
}

void Free(void* block) { std::free(block); }

// x86-64 does its double arithmetic in SSE registers at their own fixed
// precision; there is no x87 state that the delay conversion depends on.
void ResetFloatingPoint() {}

}  // namespace runtime
