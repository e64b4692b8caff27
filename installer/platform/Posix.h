#pragma once

// What the POSIX files of the platform layer share: paths, the error codes, whole writes.

#include "Files.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace installer::platform::posix {

// The installer's backslash-separated text as a POSIX path.
inline std::string Native(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

// The folder that holds native: "." for a bare name, "/" for a name in the root.
inline std::string ParentOf(const std::string& native) {
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

inline bool IsFolder(const std::string& native) {
    struct stat info;
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The error box's code for errno after a call on native failed: the Windows code of the same
// condition, so that a code means the same on both systems.
int CodeFor(int error, const std::string& native);
// Throws the code for errno after a call on native failed.
[[noreturn]] void Fail(const std::string& native);

inline int Fd(const File& file) {
    return static_cast<int>(file.handle());
}

// Writes all of data to fd; a write of nothing throws IoError(101), as a full disk.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& native);

inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name path still belongs to the open fd: a sweep may have removed it.
bool StillNamed(int fd, const std::string& path);

// The home folder of the user named name as the user database has it, or none.
std::optional<std::string> HomeOfUser(const std::string& name);

} // namespace installer::platform::posix
