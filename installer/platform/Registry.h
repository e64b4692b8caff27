#pragma once

// What the Windows installers record, read only: the registry's values and the Program Files
// folders. On POSIX there are none.

#include <optional>
#include <string>
#include <vector>

namespace installer::platform {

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
