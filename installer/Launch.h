#pragma once

#include <string>

namespace installer {

// Starts the executable named in the path box, in its own folder; owner is the main window's
// native handle. Does nothing before a game is chosen.
void Launch(const std::string& executable, void* owner);

} // namespace installer
