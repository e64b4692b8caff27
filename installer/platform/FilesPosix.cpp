#include "Files.h"

#include "../IoError.h"
#include "Faults.h"
#include "Posix.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer::platform {

using posix::CodeFor;
using posix::Fail;
using posix::Fd;
using posix::IsFolder;
using posix::Native;
using posix::ParentOf;
using posix::WriteAll;

File OpenExisting(const std::string& path, Access access) {
    const std::string native = Native(path);
    if (access == Access::ReadWrite)
        TAMARVELL_FAULT_POINT(OpenToWrite, path);
    else
        TAMARVELL_FAULT_POINT(Open, path);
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
        throw InstallError("\"" + native + "\" is " + kind + ", not a regular file",
                           TProblem::NotAFile);
    }
    const int status = ::fcntl(Fd(file), F_GETFL);
    if (status < 0 || ::fcntl(Fd(file), F_SETFL, status & ~O_NONBLOCK) != 0)
        Fail(native);
    TAMARVELL_FAULT_NAME(file.handle(), path);
    return file;
}

std::uint64_t FileSize(File& file) {
    TAMARVELL_FAULT_POINT(Size, file.handle());
    struct stat info;
    if (::fstat(Fd(file), &info) != 0)
        throw IoError(CodeFor(errno, ""));
    return static_cast<std::uint64_t>(info.st_size);
}

void Seek(File& file, std::uint64_t offset) {
    TAMARVELL_FAULT_POINT(Seek, file.handle());
    // An offset past the end is accepted. One of 2^63 or more turns negative as a 64-bit off_t,
    // and lseek refuses it.
    if (::lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) < 0)
        throw IoError(CodeFor(errno, ""));
}

void Write(File& file, const void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Write, file.handle());
    WriteAll(Fd(file), static_cast<const char*>(data), size, "");
}

std::size_t Read(File& file, void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Read, file.handle());
    // One call may give fewer bytes than size, so a caller that needs them all has to loop; 0 for
    // a size above 0 is the end of the file. Only an interrupted read is tried again here.
    for (;;) {
        const ssize_t count = ::read(Fd(file), data, size);
        if (count >= 0) {
            TAMARVELL_FAULT_ADVANCE(file.handle(), static_cast<std::uint64_t>(count));
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR)
            throw IoError(CodeFor(errno, ""));
    }
}

void Close(File& file) {
    TAMARVELL_FAULT_POINT(Close, file.handle());
    // The descriptor is gone whatever close() reports, so it is never closed twice.
    if (::close(static_cast<int>(file.release())) != 0)
        throw IoError(CodeFor(errno, ""));
}

void CheckReplaceable(const std::string& path) {
    const std::string native = Native(path);
    struct stat info;
    // stat follows links, so the target's mode counts. One write bit is enough, whoever it is for:
    // 0444 & 0222 is 0 and is refused, 0644 & 0222 is 0200 and passes.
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

void CheckFolderWritable(const std::string& folder) {
    const std::string native = Native(folder);
    // A missing folder is a missing folder on the way to its files, as Windows tells it.
    if (!IsFolder(native))
        throw IoError(3);
    if (::access(native.c_str(), W_OK) != 0)
        Fail(native);
}

bool Exists(const std::string& path) {
    const std::string native = Native(path);
    struct stat info;
    // lstat does not follow a link, so one whose target is missing still exists.
    if (::lstat(native.c_str(), &info) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    // Any other error, such as a folder that may not be searched, leaves the answer unknown, so it
    // must not pass for "no".
    Fail(native);
}

Entry Inspect(const std::string& path) {
    const std::string native = Native(path);
    struct stat info;
    if (::lstat(native.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        Fail(native);
    }
    Entry entry;
    if (S_ISLNK(info.st_mode)) {
        entry.link = true;
        // Replaces the link's own data with its target's: a link to a 10-byte file gives link
        // true, kind File and size 10.
        if (::stat(native.c_str(), &info) != 0) {
            // A link whose target is missing, or that leads round in a circle, names nothing.
            if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
                Fail(native);
            entry.kind = Kind::LinkToNothing;
            return entry;
        }
    }
    entry.kind = S_ISREG(info.st_mode)    ? Kind::File
                 : S_ISDIR(info.st_mode)  ? Kind::Folder
                 : S_ISFIFO(info.st_mode) ? Kind::NamedPipe
                 : S_ISSOCK(info.st_mode) ? Kind::Socket
                                          : Kind::Device;
    if (entry.kind == Kind::File)
        entry.size = static_cast<std::uint64_t>(info.st_size);
    return entry;
}

// By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead. The
// setting holds for the whole process and survives exec, so SpawnDetached restores the default for
// the game.
void IgnoreFileSizeSignal() {
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
        throw InstallError("Tamarvell could not set up its handling of the file size limit");
}

void detail::CloseQuietly(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

} // namespace installer::platform
