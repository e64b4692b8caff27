#include "Paths.h"

#include "../IoError.h"
#include "Posix.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace installer::platform {

using posix::CodeFor;
using posix::Native;

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throw IoError(CodeFor(errno, "."));
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool IsUsablePath(std::string_view path) {
    return path.find('\\') == std::string_view::npos;
}

std::string GamePath(const std::string& path) {
    const std::string native = Native(path);
    std::string resolved;
    std::size_t at = 0;
    if (!native.empty() && native[0] == '/') {
        resolved.push_back('/');
        at = 1;
    }
    bool resolving = true;
    while (at <= native.size()) {
        std::size_t end = native.find('/', at);
        if (end == std::string::npos)
            end = native.size();
        std::string part = native.substr(at, end - at);
        const std::string folder = resolved.empty() ? "." : resolved;
        struct stat info;
        if (resolving && !part.empty() && part != "." && part != ".." &&
            ::lstat((resolved + part).c_str(), &info) != 0) {
            std::string match;
            int matches = 0;
            if (std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
                dir) {
                while (const dirent* entry = ::readdir(dir.get())) {
                    if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
                        match = entry->d_name;
                        ++matches;
                    }
                }
            }
            if (matches == 1)
                part = match;
            else
                resolving = false;
        }
        resolved += part;
        if (end < native.size())
            resolved += '/';
        at = end + 1;
    }
    return resolved;
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string PathBelow(const std::string& folder, std::string_view relative) {
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return GamePath(prefix + std::string(relative));
}

std::vector<std::string> Spellings(const std::string& path) {
    const std::string native = Native(path);
    const std::size_t slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    const std::string prefix = slash == std::string::npos ? "" : native.substr(0, slash + 1);
    std::vector<std::string> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(posix::ParentOf(native).c_str()),
                                                  ::closedir);
    if (!dir || name.empty())
        return found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        if (name == entry->d_name)
            found.insert(found.begin(), native);
        else
            found.push_back(prefix + entry->d_name);
    }
    return found;
}

std::string ShownText(std::string_view bytes) {
    return std::string(bytes);
}

} // namespace installer::platform
