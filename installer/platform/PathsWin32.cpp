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

std::vector<std::string> Spellings(const std::string& path) {
    if (::GetFileAttributesW(win32::Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    return {path};
}

} // namespace installer::platform
