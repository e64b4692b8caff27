// Measures programs from their start (the fork) to their first shown window on the X server in
// DISPLAY being mapped, and to its first drawing (the first damage to it, through the X DAMAGE
// extension), then closes that window as its close button does and takes the program's peak
// memory from wait4(). The programs know nothing of it: no arguments, no environment of their
// own.
//
// usage: qt_startup_harness RUNS FOLDER PROGRAM...   (each started in FOLDER, runs interleaved;
// the last program is the baseline the others are compared with)

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#include <X11/extensions/damagewire.h>
#undef min
#undef max

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double mappedMs;
    double drawnMs;
    long peakKb;
};

// The DAMAGE extension's requests and event, sent and read by hand: Debian's libXdamage comes
// without its header unless libxdamage-dev is installed, and two requests need no library.
struct TDamage {
    int request = 0; // the extension's major opcode
    int event = 0;   // its first event
};

struct TDamageQueryVersionRequest {
    CARD8 reqType;
    CARD8 damageReqType;
    CARD16 length;
    CARD32 majorVersion;
    CARD32 minorVersion;
};

struct TDamageCreateRequest {
    CARD8 reqType;
    CARD8 damageReqType;
    CARD16 length;
    CARD32 damage;
    CARD32 drawable;
    CARD8 level;
    CARD8 pad[3];
};

// Xlib drops the events it does not know: this one keeps the damaged drawable in xany.window.
Bool DamageWireToEvent(Display* display, XEvent* event, xEvent* wire) {
    event->xany.type = wire->u.u.type & 0x7f;
    event->xany.serial = _XSetLastRequestRead(display, reinterpret_cast<xGenericReply*>(wire));
    event->xany.send_event = (wire->u.u.type & 0x80) != 0;
    event->xany.display = display;
    event->xany.window = reinterpret_cast<const CARD32*>(wire)[1];
    return True;
}

bool StartDamage(Display* display, TDamage& damage) {
    int error = 0;
    if (!XQueryExtension(display, DAMAGE_NAME, &damage.request, &damage.event, &error))
        return false;
    XESetWireToEvent(display, damage.event + XDamageNotify, DamageWireToEvent);
    LockDisplay(display);
    auto* query = static_cast<TDamageQueryVersionRequest*>(_XGetRequest(
        display, static_cast<CARD8>(damage.request), sizeof(TDamageQueryVersionRequest)));
    query->damageReqType = X_DamageQueryVersion;
    query->majorVersion = DAMAGE_MAJOR;
    query->minorVersion = DAMAGE_MINOR;
    xGenericReply reply;
    const Status answered = _XReply(display, reinterpret_cast<xReply*>(&reply), 0, xTrue);
    UnlockDisplay(display);
    if (display->synchandler)
        display->synchandler(display);
    return answered != 0;
}

// Reports the first drawing into window as an event; the object goes with the window.
void WatchDamage(Display* display, const TDamage& damage, Window window) {
    LockDisplay(display);
    auto* create = static_cast<TDamageCreateRequest*>(
        _XGetRequest(display, static_cast<CARD8>(damage.request), sizeof(TDamageCreateRequest)));
    create->damageReqType = X_DamageCreate;
    create->damage = static_cast<CARD32>(XAllocID(display));
    create->drawable = static_cast<CARD32>(window);
    create->level = XDamageReportNonEmpty;
    UnlockDisplay(display);
    if (display->synchandler)
        display->synchandler(display);
}

// A window that goes before its damage object is made is no error of the measurement.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

long PidOf(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

bool Measure(Display* display, const TDamage& damage, const std::string& folder,
             const std::string& program, Run& run) {
    const Window root = DefaultRootWindow(display);
    XSync(display, True);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Window shown = 0;
    bool drawn = false;
    Clock::time_point mapped;
    Clock::time_point painted;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!drawn && Clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect) {
            WatchDamage(display, damage, event.xcreatewindow.window);
        } else if (!shown && event.type == MapNotify && event.xmap.event == root &&
                   !event.xmap.override_redirect && PidOf(display, event.xmap.window) == pid) {
            mapped = Clock::now();
            shown = event.xmap.window;
        } else if (shown && event.type == damage.event + XDamageNotify &&
                   event.xany.window == shown) {
            painted = Clock::now();
            drawn = true;
        }
    }
    if (drawn) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = shown;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, shown, False, NoEventMask, &close);
        XFlush(display);
    } else {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
    }
    run.mappedMs = std::chrono::duration<double, std::milli>(mapped - start).count();
    run.drawnMs = std::chrono::duration<double, std::milli>(painted - start).count();
    run.peakKb = usage.ru_maxrss;
    if (!drawn || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s, status %d\n", program.c_str(),
                     !shown  ? "showed no window"
                     : drawn ? "did not end cleanly"
                             : "drew nothing",
                     status);
        return false;
    }
    return true;
}

template <class T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: qt_startup_harness RUNS FOLDER PROGRAM...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string folder = argv[2];
    std::vector<std::string> programs;
    for (int i = 3; i < argc; ++i) {
        // The programs start in FOLDER, so their paths must not depend on ours.
        char* absolute = ::realpath(argv[i], nullptr);
        if (!absolute) {
            std::fprintf(stderr, "qt_startup_harness: no program %s\n", argv[i]);
            return 2;
        }
        programs.push_back(absolute);
        std::free(absolute);
    }
    Display* display = XOpenDisplay(nullptr);
    TDamage damage;
    if (!display || runs < 1 || !StartDamage(display, damage)) {
        std::fprintf(stderr, "qt_startup_harness: no X display with DAMAGE, or no runs\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<std::vector<Run>> results(programs.size());
    // One warm-up each, so that the first program does not pay for cold caches alone.
    for (int i = -1; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            Run run{};
            if (!Measure(display, damage, folder, programs[p], run))
                return 1;
            if (i >= 0)
                results[p].push_back(run);
        }
    }
    XCloseDisplay(display);

    std::vector<double> mappedMs;
    std::vector<double> drawnMs;
    std::vector<long> peakKb;
    std::printf("%-28s %10s %10s %10s %10s %14s\n", "program", "mapped ms", "min", "drawn ms",
                "min", "peak RSS KiB");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> mapped;
        std::vector<double> drawn;
        std::vector<long> kb;
        for (const Run& run : results[p]) {
            mapped.push_back(run.mappedMs);
            drawn.push_back(run.drawnMs);
            kb.push_back(run.peakKb);
        }
        mappedMs.push_back(Median(mapped));
        drawnMs.push_back(Median(drawn));
        peakKb.push_back(Median(kb));
        std::printf("%-28s %10.1f %10.1f %10.1f %10.1f %14ld\n",
                    programs[p].substr(programs[p].find_last_of('/') + 1).c_str(), mappedMs[p],
                    *std::min_element(mapped.begin(), mapped.end()), drawnMs[p],
                    *std::min_element(drawn.begin(), drawn.end()), peakKb[p]);
    }
    for (std::size_t p = 0; p + 1 < programs.size(); ++p)
        std::printf("ratio %s / baseline: mapped %.2f, first drawing %.2f, peak memory %.2f\n",
                    programs[p].substr(programs[p].find_last_of('/') + 1).c_str(),
                    mappedMs[p] / mappedMs.back(), drawnMs[p] / drawnMs.back(),
                    static_cast<double>(peakKb[p]) / static_cast<double>(peakKb.back()));
    return 0;
}
