#include "Platform.h"

#include "../IoError.h"
#include "Faults.h"
#include "PlatformDetail.h"
#include "PosixPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace installer::platform {

namespace {

using posix::IsFolder;
using posix::Native;
using posix::ParentOf;

// Errors the table does not name are told by number; an errno with no Windows counterpart is
// lifted into the range Windows leaves to applications, so it never reads as another error.
constexpr int kUnmappedErrno = 0x20000000;

// The Windows code of the same condition, so that a code means the same on both systems.
constexpr std::pair<int, int> kWindowsCodes[] = {
    {ENOTDIR, 3},        // ERROR_PATH_NOT_FOUND
    {EMFILE, 4},         // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},         //
    {EACCES, 5},         // ERROR_ACCESS_DENIED
    {EPERM, 5},          //
    {EROFS, 5},          //
    {EISDIR, 5},         // what Windows reports for a folder opened as a file
    {EBADF, 6},          // ERROR_INVALID_HANDLE
    {ENOMEM, 8},         // ERROR_NOT_ENOUGH_MEMORY
    {EXDEV, 17},         // ERROR_NOT_SAME_DEVICE
    {EBUSY, 32},         // ERROR_SHARING_VIOLATION
    {ETXTBSY, 32},       //
    {ENOTSUP, 50},       // ERROR_NOT_SUPPORTED
    {EOPNOTSUPP, 50},    //
    {ENOSYS, 50},        //
    {EEXIST, 80},        // ERROR_FILE_EXISTS
    {EINVAL, 87},        // ERROR_INVALID_PARAMETER
    {ENOSPC, 101},       // the table's "Disk full", as a short block write on Windows
    {EFBIG, 101},        //
    {EDQUOT, 101},       //
    {EPIPE, 109},        // ERROR_BROKEN_PIPE
    {ENOTEMPTY, 145},    // ERROR_DIR_NOT_EMPTY
    {ENAMETOOLONG, 206}, // ERROR_FILENAME_EXCED_RANGE
    {EOVERFLOW, 534},    // ERROR_ARITHMETIC_OVERFLOW
    {EIO, 1117},         // ERROR_IO_DEVICE
    {EDEADLK, 1131},     // ERROR_POSSIBLE_DEADLOCK
    {EILSEQ, 1113},      // ERROR_NO_UNICODE_TRANSLATION
    {ECANCELED, 1223},   // ERROR_CANCELLED
    {ETIMEDOUT, 1460},   // ERROR_TIMEOUT
    {ELOOP, 1921},       // ERROR_CANT_RESOLVE_FILENAME
};

// The error box's code for errno after a call on native failed.
int CodeFor(int error, const std::string& native) {
    // Windows tells a missing file (2) from a missing folder on the way (3).
    if (error == ENOENT)
        return IsFolder(ParentOf(native)) ? 2 : 3;
    for (const auto& [errnoValue, windowsCode] : kWindowsCodes) {
        if (errnoValue == error)
            return windowsCode;
    }
    return kUnmappedErrno + error;
}

[[noreturn]] void Fail(const std::string& native) {
    throw IoError(CodeFor(errno, native));
}

int Fd(const File& file) {
    return static_cast<int>(file.handle());
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& native) {
    while (size > 0) {
        ssize_t written = -1;
        if (const int fault = TAMARVELL_SYSTEM_FAULT(SystemWrite))
            errno = fault;
        else
            written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            Fail(native);
        if (written == 0)
            throw IoError(101);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

void detail::CloseQuietly(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

namespace {

// Tamarvell's temporary files: ".tamarvell-" and 8 hexadecimal digits, then ".tmp".
constexpr std::string_view kTempPrefix = ".tamarvell-";
constexpr std::string_view kTempSuffix = ".tmp";

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name path still belongs to the open fd: a sweep may have removed it.
bool StillNamed(int fd, const std::string& path) {
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(open, named);
}

} // namespace

bool detail::IsTempName(const std::string& name) {
    if (name.size() != kTempPrefix.size() + 8 + kTempSuffix.size() ||
        name.compare(0, kTempPrefix.size(), kTempPrefix) != 0 ||
        name.compare(name.size() - kTempSuffix.size(), kTempSuffix.size(), kTempSuffix) != 0)
        return false;
    return std::all_of(name.begin() + kTempPrefix.size(), name.end() - kTempSuffix.size(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

detail::TempFile::TempFile(const std::string& target) : target_(Native(target)) {
    const std::string folder = ParentOf(target_);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100)
            throw IoError(CodeFor(EEXIST, target_));
        char name[32];
        std::snprintf(name, sizeof name, "%.*s%08x%.*s", static_cast<int>(kTempPrefix.size()),
                      kTempPrefix.data(), static_cast<unsigned>(random()),
                      static_cast<int>(kTempSuffix.size()), kTempSuffix.data());
        const std::string path = folder + "/" + name;
        TAMARVELL_FAULT_POINT(CreateTemp);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                throw IoError(CodeFor(errno, target_));
            continue;
        }
        File file(fd);
        // The lock tells a later sweep that this file is being written. A sweep that took the
        // new file for a leftover before it was locked has removed it: then another name.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked && errno == EWOULDBLOCK)
            continue;
        if (!StillNamed(fd, path))
            continue;
        path_ = path;
        file_ = std::move(file);
        return;
    }
}

detail::TempFile::~TempFile() {
    // Removed before the descriptor goes, so that no sweep can take it for a leftover.
    if (!path_.empty())
        ::unlink(path_.c_str());
    file_ = File();
}

void detail::TempFile::Append(const char* data, std::size_t size) {
    WriteAll(Fd(file_), data, size, target_);
}

namespace {

// The rename itself reaches the disk with its folder.
void SyncFolderOf(const std::string& native) {
    File folder(::open(ParentOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen() || (::fsync(Fd(folder)) != 0 && errno != EINVAL))
        Fail(native);
}

// Flushes the temporary file to disk and closes it. The descriptor returned keeps the file's lock
// until the file has its new name.
File FlushedAndClosed(File& file, const std::string& target) {
    TAMARVELL_FAULT_POINT(Flush);
    if (::fsync(Fd(file)) != 0)
        Fail(target);
    File lock(::dup(Fd(file)));
    if (!lock.isOpen())
        Fail(target);
    Close(file);
    return lock;
}

} // namespace

void detail::TempFile::Commit() {
    const File lock = FlushedAndClosed(file_, target_);
    TAMARVELL_FAULT_POINT(Rename);
    if (::rename(path_.c_str(), target_.c_str()) != 0)
        Fail(target_);
    path_.clear();
    SyncFolderOf(target_);
}

bool detail::TempFile::CommitUnlessPresent() {
    const File lock = FlushedAndClosed(file_, target_);
    TAMARVELL_FAULT_POINT(Rename);
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            Fail(target_);
        // A file system without that rename: a new link never replaces either.
        if (::link(path_.c_str(), target_.c_str()) != 0) {
            if (errno == EEXIST)
                return false;
            Fail(target_);
        }
        if (::unlink(path_.c_str()) != 0)
            Fail(target_);
    }
    path_.clear();
    SyncFolderOf(target_);
    return true;
}

bool Exists(const std::string& path) {
    const std::string native = Native(path);
    struct stat info;
    if (::lstat(native.c_str(), &info) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    Fail(native);
}

void RemoveLeftovers(const std::string& target) {
    const std::string folder = ParentOf(Native(target));
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!detail::IsTempName(entry->d_name))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        const File file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A file whose lock is held is being written by a running Tamarvell.
        if (!file.isOpen() || ::flock(Fd(file), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat info;
        if (StillNamed(Fd(file), path) && ::fstat(Fd(file), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
}

void IgnoreFileSizeSignal() {
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
        throw InstallError("Tamarvell could not set up its handling of the file size limit");
}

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

File OpenExisting(const std::string& path, Access access) {
    const std::string native = Native(path);
    TAMARVELL_FAULT_POINT(Open);
    // Not blocking: a FIFO would wait for a writer for ever.
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    File file(::open(native.c_str(), flags));
    struct stat info;
    if (!file.isOpen()) {
        // Opened for writing, a folder fails before it could be told apart below.
        if (errno != EISDIR)
            Fail(native);
        info.st_mode = S_IFDIR;
    } else if (::fstat(Fd(file), &info) != 0) {
        Fail(native);
    }
    if (!S_ISREG(info.st_mode)) {
        const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                           : S_ISFIFO(info.st_mode) ? "a named pipe"
                           : S_ISSOCK(info.st_mode) ? "a socket"
                                                    : "a device";
        throw InstallError("\"" + native + "\" is " + kind + ", not a regular file");
    }
    const int status = ::fcntl(Fd(file), F_GETFL);
    if (status < 0 || ::fcntl(Fd(file), F_SETFL, status & ~O_NONBLOCK) != 0)
        Fail(native);
    return file;
}

std::uint64_t FileSize(File& file) {
    TAMARVELL_FAULT_POINT(Size);
    struct stat info;
    if (::fstat(Fd(file), &info) != 0)
        throw IoError(CodeFor(errno, ""));
    return static_cast<std::uint64_t>(info.st_size);
}

void Seek(File& file, std::uint64_t offset) {
    TAMARVELL_FAULT_POINT(Seek);
    if (::lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) < 0)
        throw IoError(CodeFor(errno, ""));
}

void Write(File& file, const void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Write);
    WriteAll(Fd(file), static_cast<const char*>(data), size, "");
}

std::size_t Read(File& file, void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Read);
    for (;;) {
        const ssize_t count = ::read(Fd(file), data, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw IoError(CodeFor(errno, ""));
    }
}

void Close(File& file) {
    TAMARVELL_FAULT_POINT(Close);
    // The descriptor is gone whatever close() reports, so it is never closed twice.
    if (::close(static_cast<int>(file.release())) != 0)
        throw IoError(CodeFor(errno, ""));
}

void CheckReplaceable(const std::string& path) {
    const std::string native = Native(path);
    struct stat info;
    if (::stat(native.c_str(), &info) != 0) {
        // A missing file may be created; a missing folder on the way stops here, untouched.
        if (const int code = CodeFor(errno, native); code != 2)
            throw IoError(code);
    } else if (S_ISDIR(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // A folder is refused as Windows refuses one: access denied.
        throw IoError(5);
    }
    // Replacing a file on POSIX takes write permission on its folder, not on the file.
    if (::access(ParentOf(native).c_str(), W_OK) != 0)
        Fail(native);
}

} // namespace installer::platform
