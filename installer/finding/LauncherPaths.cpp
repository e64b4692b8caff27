/*
 * Cuts absolute paths apart as plain text, with "/" as the one separator.
 */
#include "LauncherPaths.h"

#include "installer/platform/Paths.h"

namespace installer {

bool IsUsableAbsolutePath(const std::string& path) {
    return platform::IsAbsolutePath(path) && platform::IsUsablePath(path) &&
           path.find('\0') == std::string::npos;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A slash at the end counts: "/a/b/" gives "/a/b", so trailing slashes go first.
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace installer
