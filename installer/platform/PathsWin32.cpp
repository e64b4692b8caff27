#include "Paths.h"

#include "Win32.h"

#include <windows.h>

#include <string>

namespace installer::platform {

std::string CurrentDirectory() {
    return win32::Utf8(win32::CurrentFolder());
}

bool IsUsablePath(std::string_view) {
    return true;
}

std::string GamePath(const std::string& path) {
    return path;
}

TOpenFolder::TOpenFolder(const std::string& folder) : folder_(folder) {}

TOpenFolder::~TOpenFolder() = default;

std::string TOpenFolder::GamePath(const std::string& below) const {
    return folder_ + "/" + below;
}

std::vector<std::string> Spellings(const std::string& path) {
    if (::GetFileAttributesW(win32::Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    return {path};
}

std::string ShownText(std::string_view bytes) {
    return win32::Utf8FromCodePage(bytes);
}

} // namespace installer::platform
