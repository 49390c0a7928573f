// Notes the X calls that make up a click, and every write on the X
// connection, so that a test can see what one tick of a program does and
// when its requests leave for the server. Loaded into the program with
// LD_PRELOAD; the native counterpart of Wine's relay trace in the Wine
// edition's end-to-end test.
//
//   LD_PRELOAD=/path/libx11_call_trace.so X11_CALL_TRACE=FILE program
//
// FILE gets one line per call, in the order the calls happen:
//   query X Y              XQueryPointer returned with the pointer at X, Y
//   motion X Y             XTestFakeMotionEvent to X, Y
//   button B press         XTestFakeButtonEvent, pressed
//   button B release       ... released
//   write N                N bytes went to the X server's socket
// each led by the id of the calling thread. A call is noted when it returns:
// whatever it wrote (a query's own request, the extension's set-up on the
// first XTest call) comes just before it.
// Writes are noted from the first query on, on the connection of that
// query: Xlib's requests reach the server only through such a write, so the
// writes show which requests went out together.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> g_xFd{-1};  // the X connection, once a query has shown it
int g_traceFd = -1;

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void*, size_t);

// The line goes out in one write of its own, straight to the file: lines of
// two threads never mix, and nothing is lost when the program ends.
void Note(const char* format, ...) {
    static const WriteFunction realWrite = Next<WriteFunction>("write");
    if (g_traceFd < 0 || realWrite == nullptr) return;
    char line[96];
    int length = std::snprintf(line, sizeof line, "%ld ", static_cast<long>(syscall(SYS_gettid)));
    va_list args;
    va_start(args, format);
    length += std::vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, args);
    va_end(args);
    if (length > 0 && static_cast<size_t>(length) < sizeof line) realWrite(g_traceFd, line, static_cast<size_t>(length));
}

void NoteWrite(int fd, ssize_t written) {
    if (written > 0 && fd == g_xFd.load()) Note("write %ld\n", static_cast<long>(written));
}

__attribute__((constructor)) void OpenTrace() {
    if (const char* path = std::getenv("X11_CALL_TRACE"))
        g_traceFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

extern "C" {

Bool XQueryPointer(Display* display, Window window, Window* root, Window* child, int* rootX, int* rootY, int* x,
                   int* y, unsigned* mask) {
    using Function = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
    static const Function real = Next<Function>("XQueryPointer");
    g_xFd.store(ConnectionNumber(display));
    const Bool found = real(display, window, root, child, rootX, rootY, x, y, mask);
    Note("query %d %d\n", *rootX, *rootY);
    return found;
}

int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delay) {
    using Function = int (*)(Display*, int, int, int, unsigned long);
    static const Function real = Next<Function>("XTestFakeMotionEvent");
    const int queued = real(display, screen, x, y, delay);
    Note("motion %d %d\n", x, y);
    return queued;
}

int XTestFakeButtonEvent(Display* display, unsigned button, Bool press, unsigned long delay) {
    using Function = int (*)(Display*, unsigned, Bool, unsigned long);
    static const Function real = Next<Function>("XTestFakeButtonEvent");
    const int queued = real(display, button, press, delay);
    Note("button %u %s\n", button, press ? "press" : "release");
    return queued;
}

// However libxcb sends (writev, or sendmsg when it passes descriptors), it
// is one of these.
ssize_t writev(int fd, const struct iovec* vector, int count) {
    using Function = ssize_t (*)(int, const struct iovec*, int);
    static const Function real = Next<Function>("writev");
    const ssize_t written = real(fd, vector, count);
    NoteWrite(fd, written);
    return written;
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags) {
    using Function = ssize_t (*)(int, const struct msghdr*, int);
    static const Function real = Next<Function>("sendmsg");
    const ssize_t written = real(fd, message, flags);
    NoteWrite(fd, written);
    return written;
}

ssize_t write(int fd, const void* data, size_t size) {
    static const WriteFunction real = Next<WriteFunction>("write");
    const ssize_t written = real(fd, data, size);
    NoteWrite(fd, written);
    return written;
}

ssize_t send(int fd, const void* data, size_t size, int flags) {
    using Function = ssize_t (*)(int, const void*, size_t, int);
    static const Function real = Next<Function>("send");
    const ssize_t written = real(fd, data, size, flags);
    NoteWrite(fd, written);
    return written;
}

}  // extern "C"
