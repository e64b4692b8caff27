// Measures programs from their start to their first shown window on the X server in DISPLAY,
// then closes that window as its close button does and takes the program's peak memory from
// wait4(). The programs know nothing of it: no arguments, no environment of their own.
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

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double startupMs;
    long peakKb;
};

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

bool Measure(Display* display, const std::string& folder, const std::string& program, Run& run) {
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
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!shown && Clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect &&
            PidOf(display, event.xmap.window) == pid)
            shown = event.xmap.window;
    }
    const Clock::time_point mapped = Clock::now();
    if (shown) {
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
    run.startupMs = std::chrono::duration<double, std::milli>(mapped - start).count();
    run.peakKb = usage.ru_maxrss;
    if (!shown || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s, status %d\n", program.c_str(),
                     shown ? "did not end cleanly" : "showed no window", status);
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
    if (!display || runs < 1) {
        std::fprintf(stderr, "qt_startup_harness: no X display, or no runs\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<std::vector<Run>> results(programs.size());
    // One warm-up each, so that the first program does not pay for cold caches alone.
    for (int i = -1; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            Run run{};
            if (!Measure(display, folder, programs[p], run))
                return 1;
            if (i >= 0)
                results[p].push_back(run);
        }
    }
    XCloseDisplay(display);

    std::vector<double> medianMs;
    std::vector<long> medianKb;
    std::printf("%-40s %10s %10s %10s %14s\n", "program", "median ms", "min ms", "max ms",
                "peak RSS KiB");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> ms;
        std::vector<long> kb;
        for (const Run& run : results[p]) {
            ms.push_back(run.startupMs);
            kb.push_back(run.peakKb);
        }
        medianMs.push_back(Median(ms));
        medianKb.push_back(Median(kb));
        std::printf("%-40s %10.1f %10.1f %10.1f %14ld\n",
                    programs[p].substr(programs[p].find_last_of('/') + 1).c_str(), medianMs[p],
                    *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()), medianKb[p]);
    }
    for (std::size_t p = 0; p + 1 < programs.size(); ++p)
        std::printf("ratio %s / baseline: start-up %.2f, peak memory %.2f\n",
                    programs[p].substr(programs[p].find_last_of('/') + 1).c_str(),
                    medianMs[p] / medianMs.back(),
                    static_cast<double>(medianKb[p]) / static_cast<double>(medianKb.back()));
    return 0;
}
