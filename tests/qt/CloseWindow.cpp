// close_window NAME: asks every shown top-level window named NAME to close, as a window
// manager's close button does (WM_DELETE_WINDOW). Exits 1 when there is no such window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A window that goes while the tree is walked (another program's, or one the program makes for a
// moment) is no window to close: its errors are passed over, and the walk goes on. Any other
// error ends the program, as Xlib's own handler does.
int PassOverGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "close_window: %s\n", text);
    std::exit(2);
}

// Searches the X window tree from the root downwards and sends a close message to each viewable
// window whose name matches exactly. main looks up the two atoms once and passes them through the
// recursion, and the number of messages sent decides between exit codes 0 and 1; 2 means wrong
// usage or no display. The message is only a request, and nothing here waits for a window to go. A
// window without a name never matches.
bool Named(Display* display, Window window, const char* name) {
    XTextProperty property;
    if (!XGetWMName(display, window, &property) || !property.value)
        return false;
    const bool same = std::strcmp(reinterpret_cast<const char*>(property.value), name) == 0;
    XFree(property.value);
    return same;
}

// Tests the windows below parent, not parent itself, and returns how many were asked at all
// depths. A matching window's children are searched too.
int CloseNamed(Display* display, Window parent, const char* name, Atom protocols, Atom close) {
    Window root;
    Window up;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    int closed = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && Named(display, children[i], name)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(close);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the X server delivers the event to the client that created
            // the window.
            XSendEvent(display, children[i], False, NoEventMask, &event);
            ++closed;
        }
        // A window manager puts the program's window inside a frame of its own.
        closed += CloseNamed(display, children[i], name, protocols, close);
    }
    if (children)
        XFree(children);
    return closed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window NAME\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close_window: no display\n");
        return 2;
    }
    XSetErrorHandler(PassOverGoneWindows);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const int closed = CloseNamed(display, DefaultRootWindow(display), argv[1], protocols, close);
    XCloseDisplay(display);
    return closed > 0 ? 0 : 1;
}
