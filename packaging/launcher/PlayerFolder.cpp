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

// One of the package's files that each player's folder gets a copy of.
struct SharedFile {
    const char* path; // inside the data folders
    const char* what; // as the player is told of it
};

std::string ReadWhole(const std::string& path, const SharedFile& file) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(std::string("Cannot read ") + file.what, path, errno);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            Fail(std::string("Cannot read ") + file.what, path, error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// A copy's failure also says what to do about the folder it goes in: the player can act on
// that.
[[noreturn]] void FailWrite(const SharedFile& file, const std::string& target, int error) {
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::string remedy = error == ENOSPC || error == EDQUOT
                                   ? "Free some space on the disk of " + folder
                                   : "Make " + folder + " a folder you may write to";
    throw LaunchError(std::string("Cannot write ") + file.what + " " + target + ": " +
                      std::strerror(error) + ". " + remedy + ", then start Tamarvell again.");
}

// Writes bytes to target unless target exists: a complete temporary file beside it is linked
// into place, and a link never replaces a file, even one that appeared meanwhile.
void CopyIfAbsent(const std::string& bytes, const std::string& target, const SharedFile& file) {
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        FailWrite(file, target, errno);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR)
            error = errno;
        else if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
    }
    if (error == 0 && ::fchmod(fd, 0644) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST)
        error = errno;
    ::unlink(temporary.c_str());
    if (error != 0)
        FailWrite(file, target, error);
}

// Anything at the player's path, even a link to nothing, is the player's and stays.
void CopyUnlessThere(const std::string& sharedData, const std::string& data,
                     const SharedFile& file) {
    const std::string target = data + "/" + file.path;
    struct stat status = {};
    if (::lstat(target.c_str(), &status) == 0)
        return;
    if (errno != ENOENT)
        Fail(std::string("Cannot look for ") + file.what, target, errno);
    CopyIfAbsent(ReadWhole(sharedData + "/" + file.path, file), target, file);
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

void PreparePlayerFolder(const std::string& folder, const std::string& sharedData) {
    MakeFolders(folder);
    for (const char* inside : {"/data", "/data/new", "/data/old"})
        MakeFolder(folder + inside);
    static constexpr SharedFile kFiles[] = {
        {"list.bft", "the map list"},
        {"new/" TAMARVELL_NOTE, "the note"},
        {"old/" TAMARVELL_NOTE, "the note"},
    };
    for (const SharedFile& file : kFiles)
        CopyUnlessThere(sharedData, folder + "/data", file);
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
