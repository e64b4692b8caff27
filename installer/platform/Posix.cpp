#include "Posix.h"

#include "../IoError.h"
#include "Faults.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace installer::platform::posix {

namespace {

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

} // namespace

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

void WriteAll(int fd, const char* data, std::size_t size, const std::string& native) {
    while (size > 0) {
        ssize_t written = -1;
        if (const int fault = TAMARVELL_SYSTEM_FAULT(fd))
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

bool StillNamed(int fd, const std::string& path) {
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(open, named);
}

std::optional<std::string> HomeOfUser(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    while (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

} // namespace installer::platform::posix
