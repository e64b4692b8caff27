#pragma once

// The portable folder leaves some libraries to the system (packaging/linux/system-libraries.txt,
// which bundle.sh copies none of): where one of them is missing, the loader's own line is all a
// player would see in a terminal, and nothing at all when started from the desktop's menu.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace launcher {

// When the window needs a library: always, or on the platform whose Qt plugin needs it.
enum class Need { Start, X11, Wayland };

struct SystemLibrary {
    const char* name;
    Need need;
    const char* debian;
    const char* fedora;
    const char* arch;
};

// The libraries of the folder's table that the window may need.
std::span<const SystemLibrary> SystemLibraries();

// The displays the window may open on; the program tries X11 where there is one, then Wayland.
struct Displays {
    bool x11 = false;
    bool wayland = false;
};
Displays GivenDisplays(const char* display, const char* waylandDisplay, const char* runtimeDir);

// What of libraries cannot be loaded: every missing one the program needs to start, and where
// no platform given has all of its own, the missing ones of each platform given.
std::vector<SystemLibrary> MissingLibraries(std::span<const SystemLibrary> libraries,
                                            Displays displays,
                                            const std::function<bool(const char*)>& loads);

// Whether the loader can load name, as it would for the program.
bool Loads(const char* name);

// The words for the player naming each missing library and the packages that bring it.
std::string MissingLibrariesMessage(const std::vector<SystemLibrary>& missing);

// Writes message to standard error and, where that is no terminal, shows it in a window through
// the first of the desktop's message programs on PATH that succeeds.
void Tell(const std::string& message);

} // namespace launcher
