// Windows: the open dialog reaches every folder by itself, so the Steam finder finds nothing.

#include "Folders.h"

namespace installer::platform {

std::string HomeFolder() {
    return "";
}

std::optional<std::string> EnvironmentFolder(const char*) {
    return std::nullopt;
}

std::optional<std::string> RealPath(const std::string&) {
    return std::nullopt;
}

std::vector<std::string> SubFolders(const std::string&) {
    return {};
}

bool IsRegularFile(const std::string&) {
    return false;
}

std::optional<std::string> ReadFileStart(const std::string&, std::size_t) {
    return std::nullopt;
}

} // namespace installer::platform
