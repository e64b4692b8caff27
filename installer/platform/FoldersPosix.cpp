// What the game finders read, on POSIX. The launchers' folders may lie on any disk, so nothing
// here may wait on a FIFO or device; a disk that does not answer is bounded by the finder's caller.

#include "Folders.h"

#include "Files.h"

#include "Faults.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace installer::platform {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

std::optional<std::string> EnvironmentFolder(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> RealPath(const std::string& path) {
    TAMARVELL_STALL_POINT(path);
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

std::vector<std::string> SubFolders(const std::string& folder) {
    TAMARVELL_STALL_POINT(folder);
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        if (entry->d_type == DT_DIR ||
            ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
             ::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsRegularFile(const std::string& path) {
    TAMARVELL_STALL_POINT(path);
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) {
    TAMARVELL_STALL_POINT(path);
    // Not blocking: a FIFO would otherwise wait for a writer before fstat could tell.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const File file(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string bytes(std::min<std::size_t>(limit, static_cast<std::size_t>(info.st_size)), '\0');
    std::size_t filled = 0;
    // The file may grow or shrink meanwhile: read until the limit or its end.
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= limit)
                break;
            bytes.resize(std::min(limit, bytes.size() + 64 * 1024));
        }
        const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace installer::platform
