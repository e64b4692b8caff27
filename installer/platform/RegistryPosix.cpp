// POSIX has no registry and no Program Files folders.

#include "Registry.h"

namespace installer::platform {

std::optional<std::string> RegistryText(RegistryHive, const std::string&, const std::string&) {
    return std::nullopt;
}

std::vector<std::string> RegistrySubKeys(RegistryHive, const std::string&) {
    return {};
}

std::vector<std::string> ProgramFilesFolders() {
    return {};
}

} // namespace installer::platform
