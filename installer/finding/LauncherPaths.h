#pragma once

// Paths as the launchers write them in their files and the environment gives them: outside
// input, taken only where Tamarvell can use them as they are.

#include <string>

namespace installer {

// An absolute path the system takes as it is: no byte 0, and on POSIX no backslash, which
// Tamarvell's paths would take for a separator.
bool IsUsableAbsolutePath(const std::string& path);

// path without the "/" at its end; "/" itself stays.
std::string WithoutTrailingSlashes(std::string path);

// The folder that holds path: "/" for a name in the root or for a path without a "/".
std::string ParentOf(const std::string& path);

// path's last name: all of it after its last "/".
std::string NameOf(const std::string& path);

} // namespace installer
