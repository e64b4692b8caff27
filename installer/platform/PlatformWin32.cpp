#include "Platform.h"

#include "../IoError.h"
#include "Faults.h"
#include "PlatformDetail.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace installer::platform {

namespace {

HANDLE Handle(const File& file) {
    return reinterpret_cast<HANDLE>(file.handle());
}

// Throws the system's code of the call that just failed; nothing may run in between.
[[noreturn]] void Fail() {
    throw IoError(static_cast<int>(::GetLastError()));
}

// The path for the wide file functions: the ANSI text in the ANSI code page, as the A functions
// read it. A path too long for those gets the \\?\ form, which has no such limit but skips
// the usual clean-up of the path, so the full path is made first.
std::wstring Wide(const std::string& path) {
    std::wstring wide;
    if (!path.empty()) {
        const int length = ::MultiByteToWideChar(CP_ACP, 0, path.data(),
                                                 static_cast<int>(path.size()), nullptr, 0);
        if (length <= 0)
            Fail();
        wide.resize(static_cast<std::size_t>(length));
        if (::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                  wide.data(), length) != length)
            Fail();
    }
    if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            Fail();
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length + 1);
    }
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

void WriteAll(HANDLE handle, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        BOOL wrote = FALSE;
        if (const int fault = TAMARVELL_SYSTEM_FAULT(SystemWrite))
            ::SetLastError(static_cast<DWORD>(fault));
        else
            wrote = ::WriteFile(handle, data, chunk, &written, nullptr);
        if (!wrote) {
            // A full disk is the table's "Disk full", as a short block write is.
            const DWORD error = ::GetLastError();
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
                throw IoError(101);
            throw IoError(static_cast<int>(error));
        }
        if (written < chunk)
            throw IoError(101);
        data += written;
        size -= written;
    }
}

} // namespace

void detail::CloseQuietly(std::intptr_t handle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

// Tamarvell's temporary files: "~tv", 4 hexadecimal digits, ".tmp": 11 characters, as many
// as "mission.lvl", so that a temporary file's path is never longer than the game file's.
bool detail::IsTempName(const std::string& name) {
    if (name.size() != 11 || name.compare(0, 3, "~tv") != 0 || name.compare(7, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = 3; i < 7; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

namespace {

// The folder of path with its separator, ready for a name to follow.
std::string FolderPrefixOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

} // namespace

detail::TempFile::TempFile(const std::string& target) : target_(target) {
    const std::string folder = FolderPrefixOf(target);
    DWORD seed = ::GetTickCount() * 2654435761u ^ ::GetCurrentProcessId();
    for (int attempt = 0;; ++attempt) {
        seed = seed * 1664525u + 1013904223u;
        char name[16];
        std::snprintf(name, sizeof name, "~tv%04x.tmp", static_cast<unsigned>(seed >> 16));
        path_ = folder + name;
        TAMARVELL_FAULT_POINT(CreateTemp);
        // No sharing: no other process, nor a later sweep, removes it while it is written.
        const HANDLE handle = ::CreateFileW(Wide(path_).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file_ = File(reinterpret_cast<std::intptr_t>(handle));
            return;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
            path_.clear();
            throw IoError(static_cast<int>(error));
        }
    }
}

detail::TempFile::~TempFile() {
    file_ = File();
    if (path_.empty())
        return;
    // Nothing may leave a destructor; the same path was converted when the file was made.
    try {
        ::DeleteFileW(Wide(path_).c_str());
    } catch (const IoError&) {
    }
}

void detail::TempFile::Append(const char* data, std::size_t size) {
    WriteAll(Handle(file_), data, size);
}

namespace {

// Flushes the temporary file to disk and closes it, ready for its move.
void FlushAndClose(File& file) {
    TAMARVELL_FAULT_POINT(Flush);
    if (!::FlushFileBuffers(Handle(file)))
        Fail();
    Close(file);
}

} // namespace

void detail::TempFile::Commit() {
    FlushAndClose(file_);
    TAMARVELL_FAULT_POINT(Rename);
    // Wine would move over a read-only or held file that Windows keeps.
    CheckReplaceable(target_);
    // MoveFileEx replaces in one step; ReplaceFile is not atomic under Wine.
    if (!::MoveFileExW(Wide(path_).c_str(), Wide(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail();
    path_.clear();
}

bool detail::TempFile::CommitUnlessPresent() {
    FlushAndClose(file_);
    TAMARVELL_FAULT_POINT(Rename);
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces what is there.
    if (!::MoveFileExW(Wide(path_).c_str(), Wide(target_).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return false;
        throw IoError(static_cast<int>(error));
    }
    path_.clear();
    return true;
}

bool Exists(const std::string& path) {
    if (::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return false;
    throw IoError(static_cast<int>(error));
}

void RemoveLeftovers(const std::string& target) {
    const std::string folder = FolderPrefixOf(target);
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(Wide(folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name;
        for (const wchar_t* c = entry.cFileName; *c; ++c)
            name.push_back(*c < 128 ? static_cast<char>(*c) : '?');
        // One that a running Tamarvell writes is open without delete sharing: it stays.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && detail::IsTempName(name))
            ::DeleteFileW(Wide(folder + name).c_str());
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
}

void IgnoreFileSizeSignal() {}

std::string CurrentDirectory() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length =
            ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            Fail();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        // Too small: length is the size needed, terminator included.
        buffer.resize(length + 1);
    }
}

bool IsUsablePath(std::string_view) {
    return true;
}

std::string GamePath(const std::string& path) {
    return path;
}

File OpenExisting(const std::string& path, Access access) {
    TAMARVELL_FAULT_POINT(Open);
    const DWORD rights = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Fail();
    File file(reinterpret_cast<std::intptr_t>(handle));
    // A device or a pipe would be read without end, or wait for ever.
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        const char* kind = type == FILE_TYPE_PIPE ? "a pipe" : "a device";
        throw InstallError("\"" + path + "\" is " + kind + ", not a regular file");
    }
    return file;
}

std::uint64_t FileSize(File& file) {
    TAMARVELL_FAULT_POINT(Size);
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(Handle(file), &size))
        Fail();
    return static_cast<std::uint64_t>(size.QuadPart);
}

void Seek(File& file, std::uint64_t offset) {
    TAMARVELL_FAULT_POINT(Seek);
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(Handle(file), distance, nullptr, FILE_BEGIN))
        Fail();
}

void Write(File& file, const void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Write);
    WriteAll(Handle(file), static_cast<const char*>(data), size);
}

std::size_t Read(File& file, void* data, std::size_t size) {
    TAMARVELL_FAULT_POINT(Read);
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!::ReadFile(Handle(file), data, chunk, &count, nullptr))
        Fail();
    return count;
}

void Close(File& file) {
    TAMARVELL_FAULT_POINT(Close);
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
    if (probe == INVALID_HANDLE_VALUE || !::CloseHandle(probe))
        Fail();
}

} // namespace installer::platform
