/*
 * Finds the folder that the running launcher lies in, and words the refusal for a session with no
 * display to open a window on. The two functions share no state.
 */
#include "PortableFolder.h"
#include "PlayerFolder.h"
#include "SystemLibraries.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

std::string OwnFolder() {
    std::string path(4096, '\0');
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0)
        throw LaunchError(std::string("Cannot find Tamarvell's own folder (/proc/self/exe): ") +
                          std::strerror(errno));
    // readlink cuts a longer path without an error, so a result that fills all 4096 bytes counts
    // as cut, even if it just fitted.
    if (static_cast<std::size_t>(got) == path.size())
        throw LaunchError("Cannot find Tamarvell's own folder: its path is too long");
    path.resize(static_cast<std::size_t>(got));
    const std::size_t slash = path.rfind('/');
    // For "/Tamarvell" the only slash is at 0, and cutting there would leave an empty path instead
    // of "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> NoDisplay(const char* display, const char* waylandDisplay,
                                     const char* runtimeDir) {
    const Displays displays = GivenDisplays(display, waylandDisplay, runtimeDir);
    if (displays.x11 || displays.wayland)
        return std::nullopt;
    return "Tamarvell cannot open its window: there is no display to show it on (neither "
           "DISPLAY for X11 nor WAYLAND_DISPLAY for Wayland is set). Start Tamarvell from your "
           "desktop's menu, or from a terminal inside your desktop.";
}

} // namespace launcher
