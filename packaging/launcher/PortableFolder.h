#pragma once

// The portable folder's launcher: starts the program that lies in the folder's lib/, in the
// folder itself, wherever the player starts it from.

#include <optional>
#include <string>

namespace launcher {

// The folder that holds the running launcher: the folder of /proc/self/exe, so a symlink to
// the launcher, or a start from another folder, leads to the same place. Throws LaunchError.
std::string OwnFolder();

// Why no window can be opened, told for the player, where no display is given: neither an X
// display (DISPLAY) nor a Wayland one (WAYLAND_DISPLAY, or its default socket wayland-0 in
// XDG_RUNTIME_DIR). None where one is given. Any value may be null.
std::optional<std::string> NoDisplay(const char* display, const char* waylandDisplay,
                                     const char* runtimeDir);

} // namespace launcher
