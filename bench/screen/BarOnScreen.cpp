// bar_on_screen LEFT TOP WIDTH RRGGBB HOLDS OUT: watches one row of the X screen, WIDTH pixels
// from (LEFT, TOP), and writes to OUT how long each time the row was seen filled (to 90% of its
// width or more) with the colour RRGGBB lasted, one line of milliseconds each, once HOLDS of
// them have ended or 60 s have passed. OUT.ready appears once the watch has begun. A Linux
// program that a Windows program under Wine starts, to see what the player sees.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double Milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool Full(Display* display, Window root, int left, int top, int width, unsigned long fill) {
    XImage* row =
        XGetImage(display, root, left, top, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    if (!row)
        return false;
    int reach = 0;
    for (int x = 0; x < width; ++x) {
        if ((XGetPixel(row, x, 0) & 0xffffff) == fill)
            reach = x + 1;
    }
    XDestroyImage(row);
    return reach * 10 >= width * 9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: bar_on_screen LEFT TOP WIDTH RRGGBB HOLDS OUT\n");
        return 2;
    }
    const int left = std::atoi(argv[1]), top = std::atoi(argv[2]), width = std::atoi(argv[3]);
    const unsigned long fill = std::strtoul(argv[4], nullptr, 16);
    const int holds = std::atoi(argv[5]);
    const std::string out = argv[6];
    Display* display = XOpenDisplay(nullptr);
    if (!display || width <= 0) {
        std::fprintf(stderr, "bar_on_screen: no display or no row\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    if (FILE* ready = std::fopen((out + ".ready").c_str(), "w"))
        std::fclose(ready);

    std::vector<double> seen;
    const double start = Milliseconds();
    double fullSince = -1;
    long looks = 0;
    while (static_cast<int>(seen.size()) < holds && Milliseconds() - start < 60e3) {
        const bool full = Full(display, root, left, top, width, fill);
        const double now = Milliseconds();
        ++looks;
        if (full && fullSince < 0)
            fullSince = now;
        if (!full && fullSince >= 0) {
            seen.push_back(now - fullSince);
            fullSince = -1;
        }
    }
    const double watched = Milliseconds() - start;
    XCloseDisplay(display);

    // Written whole under another name, then renamed: the reader sees all of it or nothing.
    const std::string part = out + ".part";
    FILE* file = std::fopen(part.c_str(), "w");
    if (!file)
        return 1;
    std::fprintf(file, "look every %.3f ms\n", looks ? watched / static_cast<double>(looks) : 0.0);
    for (const double ms : seen)
        std::fprintf(file, "%.3f\n", ms);
    if (std::fclose(file) != 0 || std::rename(part.c_str(), out.c_str()) != 0)
        return 1;
    return 0;
}
