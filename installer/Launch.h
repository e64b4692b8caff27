#pragma once

#include <string>

namespace installer {

// Starts the chosen executable in its own folder, a copy in a Steam library through the Steam
// that lists that library; owner is the main window's native handle. Does nothing before a game
// is chosen.
void Launch(const std::string& executable, void* owner);

} // namespace installer
