#include "Paths.h"

#include "../IoError.h"
#include "Posix.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

std::string ShownPath(const std::string& path) {
    return posix::Native(path);
}

std::string RecordedPath(const std::string& path) {
    return path;
}

bool IsUsablePath(std::string_view path) {
    return path.find('\\') == std::string_view::npos;
}

namespace {

// The one entry of the folder at path below folder that matches part without regard to case;
// none when none or several do or the folder cannot be read.
std::optional<std::string> OnlyMatch(int folder, const std::string& path, const std::string& part) {
    const int listing = ::openat(folder, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
    if (!dir) {
        ::close(listing);
        return std::nullopt;
    }
    std::optional<std::string> match;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
            match = entry->d_name;
            ++matches;
        }
    }
    return matches == 1 ? match : std::nullopt;
}

// Appends the parts of native from at on to shown: a part that does not exist as spelled
// becomes its folder's one case-insensitive match, and from the first that has none (or
// several) on every part stays as spelled. Each is looked up as below + part from folder, so
// that an open folder spares the lookups of the path above it.
std::string ResolveParts(int folder, std::string shown, std::string below,
                         const std::string& native, std::size_t at) {
    bool resolving = true;
    while (at <= native.size()) {
        std::size_t end = native.find('/', at);
        if (end == std::string::npos)
            end = native.size();
        std::string part = native.substr(at, end - at);
        struct stat info;
        if (resolving && !part.empty() && part != "." && part != ".." &&
            ::fstatat(folder, (below + part).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (const std::optional<std::string> match =
                    OnlyMatch(folder, below.empty() ? "." : below, part))
                part = *match;
            else
                resolving = false;
        }
        shown += part;
        below += part;
        if (end < native.size()) {
            shown += '/';
            below += '/';
        }
        at = end + 1;
    }
    return shown;
}

} // namespace

std::string GamePath(const std::string& path) {
    std::string native = Native(path);
    // Spelled as it exists, every folder on the way exists as spelled too.
    struct stat info;
    if (::lstat(native.c_str(), &info) == 0)
        return native;
    const bool absolute = !native.empty() && native[0] == '/';
    return ResolveParts(AT_FDCWD, absolute ? "/" : "", absolute ? "/" : "", native,
                        absolute ? 1 : 0);
}

struct TOpenFolder::THeld {
    explicit THeld(int opened) : fd(opened) {}
    ~THeld() { ::close(fd); }
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;
    const int fd;
};

TOpenFolder::TOpenFolder(const std::string& folder)
    : folder_(Native(folder.empty() || folder.back() == '/' ? folder : folder + "/")) {
    if (const int fd = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); fd >= 0)
        held_ = std::make_unique<const THeld>(fd);
}

TOpenFolder::~TOpenFolder() = default;

std::string TOpenFolder::PathBelow(std::string_view relative) const {
    // Opened as spelled, the folder resolves to itself; otherwise the whole path is resolved.
    const std::string native = Native(std::string(relative));
    if (!held_)
        return GamePath(folder_ + native);
    const int fd = held_->fd;
    struct stat info;
    if (!native.empty() && native[0] != '/' &&
        ::fstatat(fd, native.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return folder_ + native;
    // "./": a part below that begins with a separator stays below the folder.
    return ResolveParts(fd, folder_, "./", native, 0);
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
        found.push_back(name == entry->d_name ? native : prefix + entry->d_name);
        // The exact spelling first (GCC 12 at -O3 takes an insert at the front for a null read).
        if (name == entry->d_name)
            std::swap(found.front(), found.back());
    }
    return found;
}

} // namespace installer::platform
