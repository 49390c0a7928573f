// What a process holds, from outside: its resources in the X server and its
// file descriptors and memory from /proc, so that a test can compare two
// samples of a long run and see a leak as a difference.
//
//   x11_client_resources --pid PID
//   x11_client_resources --window WINDOW      (decimal, or hex with 0x)
//
// --window samples the process whose X client created that window. The X
// server knows a client's process id (X-Resource 1.2, XResQueryClientIds)
// when it connected through the local socket, as every client under our
// Xvfb does. Prints key=value lines:
//   pid=N
//   clients=N            X connections of that process (GTK opens one)
//   client.I=0xBASE      each one's resource base, I from 0
//   x.TYPE=N             resources per type, summed over those clients, by
//                        the type's atom name with spaces as underscores
//                        (x.WINDOW, x.PIXMAP, x.GC, x.PASSIVE_GRAB, ...)
//   x.total=N            all of them
//   x.pixmap_bytes=N     the server's estimate of the pixmap memory
//   fds=N                entries in /proc/PID/fd
//   threads=N            from /proc/PID/status
//   vm_rss_kb=N vm_hwm_kb=N rss_anon_kb=N   from /proc/PID/status
//   private_kb=N         Private_Clean + Private_Dirty of /proc/PID/smaps_rollup
//   private_dirty_kb=N   Private_Dirty alone: what the process wrote and holds
//                        alone. The clean part counts file pages that no other
//                        process maps at the moment, so it moves when another
//                        program using the same libraries starts or ends.
//   anonymous_kb=N       Anonymous of /proc/PID/smaps_rollup
//   end=1
// Exit code 0; 1 if the process has no X client (then error=... and no
// x. lines) or is gone; 2 for bad arguments or no display.

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<XID> ClientsOfPid(Display* display, pid_t pid) {
    XResClientIdSpec every{None, XRES_CLIENT_ID_PID_MASK};  // client None: all clients
    long count = 0;
    XResClientIdValue* values = nullptr;
    std::vector<XID> clients;
    if (XResQueryClientIds(display, 1, &every, &count, &values) != Success) return clients;
    for (long i = 0; i < count; ++i) {
        if (XResGetClientPid(&values[i]) == pid) clients.push_back(values[i].spec.client);
    }
    XResClientIdsDestroy(count, values);
    return clients;
}

pid_t PidOfWindowOwner(Display* display, XID window) {
    XResClientIdSpec owner{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &owner, &count, &values) != Success) return -1;
    pid_t pid = count > 0 ? XResGetClientPid(&values[0]) : -1;
    XResClientIdsDestroy(count, values);
    return pid;
}

std::string TypeName(Display* display, Atom type) {
    char* name = XGetAtomName(display, type);
    std::string text = name ? name : "atom" + std::to_string(type);
    if (name) XFree(name);
    for (char& c : text) {
        if (c == ' ') c = '_';
    }
    return text;
}

// The first number after "Key:" in a /proc file of "Key: value" lines, or -1.
long ProcField(const std::string& path, const char* key) {
    std::ifstream file(path);
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(file, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
            return std::strtol(line.c_str() + keyLength + 1, nullptr, 10);
        }
    }
    return -1;
}

long CountFds(pid_t pid) {
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!dir) return -1;
    long count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count;
}

void PrintProcFacts(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::printf("fds=%ld\n", CountFds(pid));
    std::printf("threads=%ld\n", ProcField(base + "/status", "Threads"));
    std::printf("vm_rss_kb=%ld\n", ProcField(base + "/status", "VmRSS"));
    std::printf("vm_hwm_kb=%ld\n", ProcField(base + "/status", "VmHWM"));
    std::printf("rss_anon_kb=%ld\n", ProcField(base + "/status", "RssAnon"));
    const std::string rollup = base + "/smaps_rollup";
    const long clean = ProcField(rollup, "Private_Clean");
    const long dirty = ProcField(rollup, "Private_Dirty");
    std::printf("private_kb=%ld\n", clean < 0 || dirty < 0 ? -1 : clean + dirty);
    std::printf("private_dirty_kb=%ld\n", dirty);
    std::printf("anonymous_kb=%ld\n", ProcField(rollup, "Anonymous"));
}

int Usage() {
    std::fprintf(stderr, "usage: x11_client_resources --pid PID | --window WINDOW\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    const bool byWindow = std::strcmp(argv[1], "--window") == 0;
    if (!byWindow && std::strcmp(argv[1], "--pid") != 0) return Usage();
    char* end = nullptr;
    const unsigned long number = std::strtoul(argv[2], &end, 0);
    if (*argv[2] == '\0' || *end != '\0' || number == 0) return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_client_resources: cannot open display %s\n", XDisplayName(nullptr));
        return 2;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase) || !XResQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 102) {
        std::printf("error=the X server has no X-Resource 1.2\nend=1\n");
        return 1;
    }
    const pid_t pid = byWindow ? PidOfWindowOwner(display, static_cast<XID>(number)) : static_cast<pid_t>(number);
    if (pid <= 0) {
        std::printf("error=no process known for window %s\nend=1\n", argv[2]);
        return 1;
    }
    std::printf("pid=%d\n", static_cast<int>(pid));
    const std::vector<XID> clients = ClientsOfPid(display, pid);
    std::printf("clients=%zu\n", clients.size());

    std::map<std::string, unsigned long> byType;
    unsigned long total = 0;
    unsigned long pixmapBytes = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        std::printf("client.%zu=0x%lx\n", i, clients[i]);
        int typeCount = 0;
        XResType* types = nullptr;
        // The 1.0 requests return nonzero on success; the 1.2 ones Success (0).
        if (XResQueryClientResources(display, clients[i], &typeCount, &types)) {
            for (int t = 0; t < typeCount; ++t) {
                byType[TypeName(display, types[t].resource_type)] += types[t].count;
                total += types[t].count;
            }
            XFree(types);
        }
        unsigned long bytes = 0;
        if (XResQueryClientPixmapBytes(display, clients[i], &bytes)) pixmapBytes += bytes;
    }
    for (const auto& [name, count] : byType) std::printf("x.%s=%lu\n", name.c_str(), count);
    if (!clients.empty()) std::printf("x.total=%lu\nx.pixmap_bytes=%lu\n", total, pixmapBytes);
    PrintProcFacts(pid);
    if (clients.empty()) std::printf("error=no X client of process %d\n", static_cast<int>(pid));
    std::printf("end=1\n");
    XCloseDisplay(display);
    return clients.empty() || CountFds(pid) < 0 ? 1 : 0;
}
