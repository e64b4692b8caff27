#include "TempFile.h"

#include "../IoError.h"
#include "Copies.h"
#include "Faults.h"
#include "Posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace installer::platform {

namespace {

// The folders this process holds a TFolderLock on, as (device, inode): a flock of the same
// folder through another descriptor would wait for that lock for ever.
std::mutex heldLock;
std::vector<std::pair<dev_t, ino_t>> held;

bool HeldHere(int folder) {
    struct stat info;
    if (::fstat(folder, &info) != 0)
        return false;
    const std::lock_guard<std::mutex> hold(heldLock);
    return std::find(held.begin(), held.end(), std::pair(info.st_dev, info.st_ino)) != held.end();
}

} // namespace

TFolderLock::TFolderLock(const std::string& folder) {
    const std::string native = posix::Native(folder);
    File opened(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen())
        posix::Fail(native);
    while (::flock(posix::Fd(opened), LOCK_EX) != 0) {
        if (errno != EINTR)
            posix::Fail(native);
    }
    struct stat info;
    if (::fstat(posix::Fd(opened), &info) != 0)
        posix::Fail(native);
    const std::lock_guard<std::mutex> hold(heldLock);
    held.emplace_back(info.st_dev, info.st_ino);
    handle_ = std::move(opened);
}

TFolderLock::~TFolderLock() {
    struct stat info;
    if (::fstat(posix::Fd(handle_), &info) == 0) {
        const std::lock_guard<std::mutex> hold(heldLock);
        const auto at = std::find(held.begin(), held.end(), std::pair(info.st_dev, info.st_ino));
        if (at != held.end())
            held.erase(at);
    }
}

} // namespace installer::platform

namespace installer::platform::detail {

namespace {

using posix::CodeFor;
using posix::Fail;
using posix::Fd;
using posix::Native;
using posix::ParentOf;
using posix::StillNamed;
using posix::WriteAll;

// Tamarvell's temporary files: ".tamarvell-" and 8 hexadecimal digits, then ".tmp".
constexpr std::string_view kTempPrefix = ".tamarvell-";
constexpr std::string_view kTempSuffix = ".tmp";

} // namespace

bool IsTempName(const std::string& name) {
    if (name.size() != kTempPrefix.size() + 8 + kTempSuffix.size() ||
        name.compare(0, kTempPrefix.size(), kTempPrefix) != 0 ||
        name.compare(name.size() - kTempSuffix.size(), kTempSuffix.size(), kTempSuffix) != 0)
        return false;
    return std::all_of(name.begin() + kTempPrefix.size(), name.end() - kTempSuffix.size(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TempFile::TempFile(const std::string& target) : target_(Native(target)) {
    const std::string folder = ParentOf(target_);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100)
            throw IoError(CodeFor(EEXIST, target_));
        char name[32];
        std::snprintf(name, sizeof name, "%.*s%08x%.*s", static_cast<int>(kTempPrefix.size()),
                      kTempPrefix.data(), random(), static_cast<int>(kTempSuffix.size()),
                      kTempSuffix.data());
        const std::string path = folder + "/" + name;
        TAMARVELL_TEMP_FAULT_POINT(CreateTemp, target_);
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
        TAMARVELL_FAULT_NAME(file_.handle(), target_, true);
        return;
    }
}

TempFile::~TempFile() {
    // Removed before the descriptor goes, so that no sweep can take it for a leftover.
    if (!path_.empty())
        ::unlink(path_.c_str());
    file_ = File();
}

void TempFile::Append(const char* data, std::size_t size) {
    WriteAll(Fd(file_), data, size, target_);
    TAMARVELL_TEMP_FAULT_POINT(CopyData, target_);
}

namespace {

// Whether anything is at path; where not, errno tells why.
bool Present(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The system's renames and links, which the tests' platform can make act as on a file system
// whose rename never replaces a file.
int Rename(const std::string& from, const std::string& to) {
    if (TAMARVELL_RENAME_NEVER_REPLACES() && Present(to)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (TAMARVELL_RENAME_NEVER_REPLACES()) {
        // The kernel itself refuses an existing name before the file system is asked.
        errno = Present(to) ? EEXIST : EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int Link(const std::string& from, const std::string& to) {
    if (TAMARVELL_RENAME_NEVER_REPLACES()) {
        errno = EPERM;
        return -1;
    }
    return ::link(from.c_str(), to.c_str());
}

// Target's folder, locked: every Tamarvell takes this lock to put a file in place there, so no
// other one renames in that folder meanwhile, and none takes a step of another for a leftover.
File LockedFolderOf(const std::string& target) {
    File folder(::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        Fail(target);
    if (HeldHere(Fd(folder)))
        return folder;
    while (::flock(Fd(folder), LOCK_EX) != 0) {
        if (errno != EINTR)
            Fail(target);
    }
    return folder;
}

// The rename itself reaches the disk with its folder.
void Sync(const File& folder, const std::string& target) {
    if (::fsync(Fd(folder)) != 0 && errno != EINVAL)
        Fail(target);
}

void SyncFolderOf(const std::string& target) {
    const File folder(::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        Fail(target);
    Sync(folder, target);
}

// Where the old file waits while a rename that cannot replace it puts the new one in place.
std::string AsideOf(const std::string& target) {
    return target + ".tamarvell-old";
}

void RemoveAside(const std::string& target) {
    TAMARVELL_FAULT_POINT(RemoveAside, target);
    if (::unlink(AsideOf(target).c_str()) != 0)
        Fail(target);
}

// With the folder's lock held: what a step killed between its renames left. The old file alone
// goes back to its name; beside a new one that made it in place, it goes.
void RecoverAsideLocked(const std::string& target) {
    const std::string aside = AsideOf(target);
    struct stat info;
    if (::lstat(aside.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return;
        Fail(target);
    }
    // Nothing but a regular file at that name is ours.
    if (!S_ISREG(info.st_mode))
        return;
    if (Present(target)) {
        RemoveAside(target);
    } else {
        if (errno != ENOENT)
            Fail(target);
        TAMARVELL_FAULT_POINT(PutBack, target);
        if (Rename(aside, target) != 0)
            Fail(target);
    }
}

// A file system whose rename never replaces a file (Debian 13's FAT driver): the old file is
// renamed aside and the new one to the name it freed; the caller then removes the old one. A kill
// between the two renames leaves no file at target but the whole old one aside, which the next
// run puts back; a failure puts it back at once, and where that fails too, the error is told and
// the old file waits aside for the next run.
void PutInPlaceBySettingAside(const std::string& path, const std::string& target) {
    RecoverAsideLocked(target);
    // What the refusal was about may be a folder that came meanwhile: refused as everywhere.
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0)
        Fail(target);
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        Fail(target);
    }
    const std::string aside = AsideOf(target);
    // Anything left at the side name now is not Tamarvell's: it stays, and so does the file.
    if (const Entry there = Inspect(aside); there.kind != Kind::None)
        throw InstallError("\"" + aside + "\" is " + Described(there) +
                           ", where Tamarvell sets the old \"" + target +
                           "\" aside while it replaces it on this disk; move it away first");
    TAMARVELL_FAULT_POINT(SetAside, target);
    if (Rename(target, aside) != 0)
        Fail(target);
    // Where the tests kill a run between the two renames.
    TAMARVELL_STALL_POINT(target);
    try {
        TAMARVELL_TEMP_FAULT_POINT(PutInPlace, target);
        if (Rename(path, target) != 0)
            Fail(target);
    } catch (...) {
        // The first failure is the one told; where putting back fails too, the old file waits
        // aside for the next run.
        if (TAMARVELL_FAULT_CODE(PutBack, target) == 0)
            Rename(aside, target);
        throw;
    }
}

// Flushes the temporary file to disk and closes it. The descriptor returned keeps the file's lock
// until the file has its new name.
File FlushedAndClosed(File& file, const std::string& target) {
    TAMARVELL_FAULT_POINT(Flush, file.handle());
    if (::fsync(Fd(file)) != 0)
        Fail(target);
    File lock(::dup(Fd(file)));
    if (!lock.isOpen())
        Fail(target);
    Close(file);
    return lock;
}

} // namespace

void RecoverAside(const std::string& target) {
    const std::string native = Native(target);
    if (!Present(AsideOf(native)) && (errno == ENOENT || errno == ENOTDIR))
        return;
    const File folder = LockedFolderOf(native);
    RecoverAsideLocked(native);
    Sync(folder, native);
}

void TempFile::Commit() {
    const File lock = FlushedAndClosed(file_, target_);
    const File folder = LockedFolderOf(target_);
    TAMARVELL_TEMP_FAULT_POINT(Rename, target_);
    if (Rename(path_, target_) == 0) {
        path_.clear();
    } else {
        // A rename over a file is refused so nowhere else: a file system that cannot replace.
        if (errno != EEXIST)
            Fail(target_);
        PutInPlaceBySettingAside(path_, target_);
        path_.clear();
        RemoveAside(target_);
    }
    Sync(folder, target_);
}

namespace {

// How a file system says that it has no such call, as against a refusal.
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// FAT and exFAT have neither a rename that never replaces nor hard links. There the name is
// looked at and then renamed to while the folder's lock is held, so no other Tamarvell can put
// a file there in between. The temporary file is whole and on disk before, and the rename is
// one call: a kill leaves target whole or absent.
bool RenameUnderFolderLock(const std::string& path, const std::string& target) {
    const File folder = LockedFolderOf(target);
    if (Present(target))
        return false;
    if (errno != ENOENT)
        Fail(target);
    if (Rename(path, target) != 0)
        Fail(target);
    return true;
}

} // namespace

bool TempFile::CommitUnlessPresent() {
    const File lock = FlushedAndClosed(file_, target_);
    TAMARVELL_TEMP_FAULT_POINT(Rename, target_);
    if (RenameNoReplace(path_, target_) != 0) {
        if (errno == EEXIST)
            return false;
        if (!Unsupported(errno))
            Fail(target_);
        // A file system without that rename: a new link never replaces either.
        if (Link(path_, target_) == 0) {
            if (::unlink(path_.c_str()) != 0)
                Fail(target_);
        } else {
            if (errno == EEXIST)
                return false;
            // No hard links: EPERM in a folder that has just let the temporary file be made is
            // the file system's answer, not a permission's.
            if (errno != EPERM && !Unsupported(errno))
                Fail(target_);
            if (!RenameUnderFolderLock(path_, target_))
                return false;
        }
    }
    path_.clear();
    SyncFolderOf(target_);
    return true;
}

} // namespace installer::platform::detail
