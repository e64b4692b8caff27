#pragma once

// What the game finders read of the folders, read only. Their paths are the system's own, as the
// launchers write them, taken as they are; on Windows UTF-8 text like every path of Tamarvell's.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace installer::platform {

// The home folder the environment names, or empty.
std::string HomeFolder();
// The absolute folder the environment variable name holds, or none (unset, empty or relative,
// as the XDG rules ignore it).
std::optional<std::string> EnvironmentFolder(const char* name);
// path with every link, "." and ".." resolved; none when it does not exist.
std::optional<std::string> RealPath(const std::string& path);
// The names of the folders in folder (links to folders too), in byte order; none when it cannot
// be read.
std::vector<std::string> SubFolders(const std::string& folder);
// True when path is a regular file, links followed.
bool IsRegularFile(const std::string& path);
// At most the first limit bytes of a regular file, read without waiting on a FIFO or device;
// none when path is no regular file or cannot be read.
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit);

} // namespace installer::platform
