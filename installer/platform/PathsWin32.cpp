/*
 * Handles paths mostly as text, because Windows itself matches names without regard to case. An
 * open folder therefore keeps just its text and joins on each call, while Spellings asks the
 * system whether something is there.
 */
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

std::string ShownPath(const std::string& path) {
    return path;
}

bool IsAbsolutePath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    // "C:\" passes; "C:" and "C:game" depend on the drive's current directory and fail.
    if (path.size() >= 3 && path[1] == ':' && separator(path[2]))
        return (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    // "\\?\C:\x" passes here too, so RecordedPath has to test for that prefix itself.
    return path.size() >= 3 && separator(path[0]) && separator(path[1]);
}

std::string RecordedPath(const std::string& path) {
    if (!IsAbsolutePath(path) || path.rfind("\\\\?\\", 0) == 0)
        return path;
    // Wine's RtlGetFullPathName_U (collapse_path) drops them so too.
    return win32::Utf8(win32::SystemFullPath(win32::Utf16(path)));
}

std::string PathBelow(const std::string& folder, std::string_view relative) {
    std::string path = folder;
    // An empty folder gets no separator, which would turn a relative path into one from the
    // drive's root.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    for (const char c : relative)
        path += c == '/' ? '\\' : c;
    return path;
}

// Windows resolves every path by itself: nothing is held.
struct TOpenFolder::THeld {};

TOpenFolder::TOpenFolder(const std::string& folder) : folder_(folder) {}

// Defined where THeld is complete, as unique_ptr needs to delete it.
TOpenFolder::~TOpenFolder() = default;

std::string TOpenFolder::PathBelow(std::string_view relative) const {
    // Qualified, since the bare name would find this one-argument member.
    return platform::PathBelow(folder_, relative);
}

std::vector<std::string> Spellings(const std::string& path) {
    if (::GetFileAttributesW(win32::Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    return {path};
}

} // namespace installer::platform
