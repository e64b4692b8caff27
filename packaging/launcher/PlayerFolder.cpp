/*
 * Picks a folder for the player, fills it with what is missing and then turns the launcher's own
 * process into the program. The three public functions run in the order they stand here, linked
 * only by the folder's path that the caller hands from one to the next. A failed system call ends
 * in Fail, which throws the path and the system's message as a LaunchError. Preparing a folder
 * that is already complete changes nothing in it.
 */
#include "PlayerFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace launcher {
namespace {

// error is a parameter so that a caller can save errno before a clean-up call such as close
// overwrites it.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw LaunchError(what + " " + path + ": " + std::strerror(error));
}

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Makes one folder, private to the player as the XDG rules ask; an existing folder is kept.
void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0)
        return;
    const int error = errno;
    // stat follows links, so a symlink to a folder counts as a folder. Anything else in the way is
    // reported as ENOTDIR, since "File exists" would not tell the player what is wrong.
    struct stat status = {};
    if (error == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    Fail("Cannot create the folder", path, error == EEXIST ? ENOTDIR : error);
}

// Makes path and every missing folder above it.
void MakeFolders(const std::string& path) {
    // The search starts at 1 to pass over the root. "/home/a//b/" makes "/home" and "/home/a",
    // skips the doubled and the last slash, and leaves the whole path to the call after the loop.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        if (slash + 1 < path.size() && path[slash - 1] != '/')
            MakeFolder(path.substr(0, slash));
    MakeFolder(path);
}

std::string ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("Cannot read the map list", path, errno);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            Fail("Cannot read the map list", path, error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// Writes bytes to target unless target exists: a complete temporary file beside it is linked
// into place, and a link never replaces a file, even one that appeared meanwhile.
void CopyIfAbsent(const std::string& bytes, const std::string& target) {
    // It lies in the target's folder because a hard link cannot cross file systems; mkostemp
    // writes the real name over the X's.
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        Fail("Cannot write the map list", target, errno);
    std::size_t done = 0;
    int error = 0;
    // A short write goes on from done, and an interrupted one is tried again.
    while (done < bytes.size() && error == 0) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR)
            error = errno;
        else if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
    }
    // mkostemp makes the file 0600; fchmod sets 0644 whatever the umask is.
    if (error == 0 && ::fchmod(fd, 0644) != 0)
        error = errno;
    // The data reaches the disk before the link gives it its final name.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // EEXIST is no error here: a list that appeared meanwhile stays. The unlink below takes away
    // only the temporary name, so a linked target keeps its data.
    if (error == 0 && ::link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST)
        error = errno;
    ::unlink(temporary.c_str());
    if (error != 0)
        Fail("Cannot write the map list", target, error);
}

} // namespace

std::string PlayerFolder(const char* xdgDataHome, const char* home) {
    if (IsAbsolute(xdgDataHome))
        return std::string(xdgDataHome) + "/tamarvell";
    if (IsAbsolute(home))
        return std::string(home) + "/.local/share/tamarvell";
    throw LaunchError("No home folder to keep your Tamarvell folder in: HOME is " +
                      std::string(home == nullptr ? "not set" : "not an absolute path") +
                      " and XDG_DATA_HOME names no absolute folder.");
}

void PreparePlayerFolder(const std::string& folder, const std::string& sharedList) {
    MakeFolders(folder);
    for (const char* inside : {"/data", "/data/new", "/data/old"})
        MakeFolder(folder + inside);
    const std::string list = folder + "/data/list.bft";
    struct stat status = {};
    // lstat, so that even a dangling symlink counts as the player's list and is left alone.
    if (::lstat(list.c_str(), &status) == 0)
        return;
    if (errno != ENOENT)
        Fail("Cannot look for the map list", list, errno);
    CopyIfAbsent(ReadWhole(sharedList), list);
}

void StartProgram(const std::string& folder, const std::string& program, char** argv) {
    if (::chdir(folder.c_str()) != 0)
        Fail("Cannot enter the folder", folder, errno);
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    // With an empty argv, argv + 1 would lie past the terminating null.
    if (argv != nullptr && argv[0] != nullptr)
        for (char** argument = argv + 1; *argument != nullptr; ++argument)
            arguments.push_back(*argument);
    arguments.push_back(nullptr);
    ::execv(program.c_str(), arguments.data());
    // execv returns only when it failed.
    Fail("Cannot start", program, errno);
}

} // namespace launcher
