#include "Platform.h"

#include "../IoError.h"
#include "Faults.h"
#include "PlatformDetail.h"

#include <windows.h>

#include <shellapi.h>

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

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return "";
    // "C:\game.exe" lives in "C:\", not in the drive-relative "C:".
    if (separator == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, separator);
}

void WriteAll(HANDLE handle, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handle, data, chunk, &written, nullptr))
            Fail();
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

detail::TempFile::TempFile(const std::string& target) : target_(target) {
    const std::string stem = target + ".tamarvell-" + std::to_string(::GetCurrentProcessId()) +
                             "-" + std::to_string(::GetTickCount()) + "-";
    for (int attempt = 0;; ++attempt) {
        path_ = stem + std::to_string(attempt) + ".tmp";
        TAMARVELL_FAULT_POINT(CreateTemp);
        const HANDLE handle = ::CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
    if (!path_.empty())
        ::DeleteFileA(path_.c_str());
}

void detail::TempFile::Append(const char* data, std::size_t size) {
    WriteAll(Handle(file_), data, size);
}

void detail::TempFile::Commit() {
    TAMARVELL_FAULT_POINT(Flush);
    if (!::FlushFileBuffers(Handle(file_)))
        Fail();
    Close(file_);
    TAMARVELL_FAULT_POINT(Rename);
    // Wine would move over a read-only or held file that Windows keeps.
    CheckReplaceable(target_);
    // MoveFileEx replaces in one step; ReplaceFile is not atomic under Wine.
    if (!::MoveFileExA(path_.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail();
    path_.clear();
}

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

std::string GamePath(const std::string& path) {
    return path;
}

File OpenExisting(const std::string& path, Access access) {
    TAMARVELL_FAULT_POINT(Open);
    const DWORD rights = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE handle = ::CreateFileA(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Fail();
    return File(reinterpret_cast<std::intptr_t>(handle));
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
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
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
        ::CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE || !::CloseHandle(probe))
        Fail();
}

void StartGame(const std::string& executable, void* owner, SteamClient) {
    // The game's own folder as working directory: under Wine the open dialog does not leave
    // the current directory there, so inheriting it would start the game in Tamarvell's folder.
    const std::string folder = FolderOf(executable);
    const HINSTANCE result = ::ShellExecuteA(static_cast<HWND>(owner), nullptr, executable.c_str(),
                                             "", folder.c_str(), SW_SHOW);
    const auto code = reinterpret_cast<INT_PTR>(result);
    if (code <= 32)
        throw InstallError("Tamarvell could not start \"" + executable + "\" (error " +
                           std::to_string(code) + ")");
}

} // namespace installer::platform
