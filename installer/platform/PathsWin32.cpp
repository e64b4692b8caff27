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

bool IsAbsolutePath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && path[1] == ':' && separator(path[2]))
        return (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return path.size() >= 3 && separator(path[0]) && separator(path[1]);
}

std::string PathBelow(const std::string& folder, std::string_view relative) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    for (const char c : relative)
        path += c == '/' ? '\\' : c;
    return path;
}

} // namespace installer::platform
