#include "Paths.h"

#include "Win32.h"

#include <windows.h>

#include <string>
#include <vector>

namespace installer::platform {

using win32::Fail;

std::string CurrentDirectory() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length =
            ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            Fail();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        // Too small: length is the size needed, terminator included.
        buffer.resize(length + 1);
    }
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

} // namespace installer::platform
