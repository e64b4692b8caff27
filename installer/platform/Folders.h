#pragma once

// What the game finders read, read only. Their paths are the system's own, as the launchers
// write them, taken as they are; on Windows UTF-8 text like every path of Tamarvell's. What the
// Windows installers record (the registry, the Program Files folders) is none on POSIX.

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

enum class RegistryHive { CurrentUser, LocalMachine };

// The text value name of key below hive (REG_SZ, or REG_EXPAND_SZ expanded), at most 32K
// characters: from the 32-bit view, where the 32-bit installers of the game and of Steam write,
// else from the 64-bit view; none where neither holds it.
std::optional<std::string> RegistryText(RegistryHive hive, const std::string& key,
                                        const std::string& name);
// The names of key's subkeys below hive, the 32-bit view's and then those only the 64-bit view
// has, in name order within each, at most 1024 of each.
std::vector<std::string> RegistrySubKeys(RegistryHive hive, const std::string& key);
// The Program Files folders the environment names (%ProgramFiles%, %ProgramFiles(x86)%,
// %ProgramW6432%), in that order, each once, without a trailing separator.
std::vector<std::string> ProgramFilesFolders();

} // namespace installer::platform
