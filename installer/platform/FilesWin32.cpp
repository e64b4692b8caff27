/*
 * Carries out the declared file operations through the Win32 API, on UTF-16 paths that Wide makes
 * from the callers' strings. OpenExisting yields a File that owns its handle; FileSize, Seek,
 * Write and Read work on that handle, and Close takes it out of the File and reports a failed
 * close. The path checks keep no handle open past their return and tell failures by the system's
 * error code, so GetLastError has to be read before another call can overwrite it. Reads and
 * writes move the handle's one file position, which Seek sets from the start of the file.
 */
#include "Files.h"

#include "../IoError.h"
#include "Faults.h"
#include "Win32.h"

#include <windows.h>

#include <string>

namespace installer::platform {

using win32::Fail;
using win32::Handle;
using win32::Wide;
using win32::WriteAll;

File OpenExisting(const std::string& path, Access access) {
    if (access == Access::ReadWrite)
        TAMARVELL_FAULT_POINT(OpenToWrite, path);
    else
        TAMARVELL_FAULT_POINT(Open, path);
    const DWORD rights = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Without FILE_SHARE_DELETE, nobody can delete or rename the file while it is open here. A
    // folder does not get past this call: Windows opens one only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Fail();
    // Owned from here on, so the throw below closes the handle. INVALID_HANDLE_VALUE is -1, the
    // same value as kNone.
    File file(reinterpret_cast<std::intptr_t>(handle));
    // A device or a pipe would be read without end, or wait for ever.
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        const char* kind = type == FILE_TYPE_PIPE ? "a pipe" : "a device";
        throw InstallError("\"" + path + "\" is " + kind + ", not a regular file",
                           TProblem::NotAFile);
    }
    TAMARVELL_FAULT_NAME(file.handle(), path);
    return file;
}

std::uint64_t FileSize(File& file) {
    TAMARVELL_FAULT_POINT(Size, file.handle());
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(Handle(file), &size))
        Fail();
    return static_cast<std::uint64_t>(size.QuadPart);
}

void Seek(File& file, std::uint64_t offset) {
    TAMARVELL_FAULT_POINT(Seek, file.handle());
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(Handle(file), distance, nullptr, FILE_BEGIN))
        Fail();
}

void Write(File& file, const void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Write, file.handle());
    WriteAll(Handle(file), static_cast<const char*>(data), size);
}

std::size_t Read(File& file, void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Read, file.handle());
    // ReadFile counts in 32 bits. Cast without the cap, a size of 4 GiB (0x100000000) would become
    // 0, and the result would look like the end of the file. With it, one call reads at most 1
    // GiB, so a caller that wants more has to call again.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!::ReadFile(Handle(file), data, chunk, &count, nullptr))
        Fail();
    TAMARVELL_FAULT_ADVANCE(file.handle(), count);
    return count;
}

void Close(File& file) {
    TAMARVELL_FAULT_POINT(Close, file.handle());
    // The handle is gone whatever CloseHandle reports, so it is never closed twice.
    if (!::CloseHandle(reinterpret_cast<HANDLE>(file.release())))
        Fail();
}

void CheckReplaceable(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing file may be created; a missing folder on the way stops here, untouched.
        const DWORD error = ::GetLastError();
        // Only the file itself may be missing. A missing folder on the way is
        // ERROR_PATH_NOT_FOUND, which is 3, and is thrown below as it is.
        if (error == ERROR_FILE_NOT_FOUND)
            return;
        throw IoError(static_cast<int>(error));
    }
    // Windows refuses to replace a read-only file.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(5);
    // A running game holds its file without sharing it for deletion, and Windows then refuses
    // the replacement: say so before anything changes.
    const HANDLE probe =
        ::CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opening with the DELETE right deletes nothing by itself: the probe only asks whether the
    // right is granted, and closing it leaves the file as it was.
    if (probe == INVALID_HANDLE_VALUE || !::CloseHandle(probe))
        Fail();
}

void CheckFolderWritable(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesW(Wide(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // A missing last folder is reported as code 2 and a missing one above it as 3; both become
        // 3, the code for a missing folder.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw IoError(ERROR_PATH_NOT_FOUND);
        throw IoError(static_cast<int>(error));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(ERROR_PATH_NOT_FOUND);
    // Windows tells whether a file may be made in a folder only by making one: this one goes
    // when its handle closes, also when the process is killed.
    const std::string stem =
        folder + "\\tamarvell-probe-" + std::to_string(::GetCurrentProcessId()) + "-";
    // CREATE_NEW fails on a name already taken, so the probe never opens, and on closing deletes,
    // a file that was there before. Only such a clash tries the next number, from 0 up to 100;
    // another error is already the answer, as is a clash on the last name.
    for (int attempt = 0;; ++attempt) {
        const HANDLE probe = ::CreateFileW(
            Wide(stem + std::to_string(attempt)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            if (!::CloseHandle(probe))
                Fail();
            return;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt == 100)
            throw IoError(static_cast<int>(error));
    }
}

bool Exists(const std::string& path) {
    // A link's attributes are its own, so a link whose target is missing still counts as existing.
    if (::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return false;
    throw IoError(static_cast<int>(error));
}

Entry Inspect(const std::string& path) {
    const std::wstring wide = Wide(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {};
        throw IoError(static_cast<int>(error));
    }
    Entry entry;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The attributes are the link's own: its target's come through a handle. Asking for
        // attributes alone passes whatever sharing another process holds the target with.
        entry.link = true;
        // FILE_FLAG_BACKUP_SEMANTICS lets the target be a folder. Without
        // FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, so a missing target shows up as
        // a failure here.
        const HANDLE target =
            ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                throw IoError(static_cast<int>(error));
            entry.kind = Kind::LinkToNothing;
            return entry;
        }
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL read = ::GetFileInformationByHandle(target, &info);
        // Taken before CloseHandle, which may replace the last error; it means something only when
        // read is false.
        const DWORD error = ::GetLastError();
        ::CloseHandle(target);
        if (!read)
            throw IoError(static_cast<int>(error));
        // The target's values take the place of the link's, so the code below sorts both cases
        // alike and the size is that of the target.
        data.dwFileAttributes = info.dwFileAttributes;
        data.nFileSizeHigh = info.nFileSizeHigh;
        data.nFileSizeLow = info.nFileSizeLow;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = Kind::Folder;
    } else {
        entry.kind = Kind::File;
        // Joins the two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301 bytes.
        // The cast comes first because shifting a 32-bit value by 32 is undefined.
        entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return entry;
}

void IgnoreFileSizeSignal() {}

// The result is dropped: the destructor and the noexcept move assignment of File call this and
// cannot pass a failure on.
void detail::CloseQuietly(std::intptr_t handle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

} // namespace installer::platform
