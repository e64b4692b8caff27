#pragma once

// Path helpers that the POSIX files of the platform layer share.

#include <algorithm>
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

} // namespace installer::platform::posix
