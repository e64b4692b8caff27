#include "TempFile.h"

#include "../IoError.h"
#include "Copies.h"
#include "Faults.h"
#include "Win32.h"

#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>

namespace installer::platform {

namespace {

// The last digits hexadecimal digits of value, in lowercase: by hand, as mingw's printf brings
// its whole formatter (30 KB) into the .exe for these two names.
std::string Hex(std::uint64_t value, std::size_t digits) {
    std::string text(digits, '0');
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit, value >>= 4)
        *digit = "0123456789abcdef"[value & 15];
    return text;
}

} // namespace

// A mutex named after the folder's full path, as Windows compares names (case aside): it
// belongs to no file, so the folder's own files go on as ever, and Windows lets it go with the
// process that held it.
TFolderLock::TFolderLock(const std::string& folder) {
    std::wstring full = win32::SystemFullPath(win32::Utf16(folder));
    for (wchar_t& c : full)
        c = static_cast<wchar_t>(::towlower(c));
    THasher name;
    name.Add(reinterpret_cast<const char*>(full.data()), full.size() * sizeof(wchar_t));
    std::wstring text = L"Local\\Tamarvell-";
    for (const char digit : Hex(name.Done().hash, 16))
        text += static_cast<wchar_t>(digit);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, text.c_str());
    if (!mutex)
        win32::Fail();
    handle_ = File(reinterpret_cast<std::intptr_t>(mutex));
    const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
    // Abandoned: its holder ended without letting go, and it is this one's now.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        win32::Fail();
}

TFolderLock::~TFolderLock() {
    ::ReleaseMutex(win32::Handle(handle_));
}

} // namespace installer::platform

namespace installer::platform::detail {

using win32::Fail;
using win32::FolderPrefixOf;
using win32::Handle;
using win32::Wide;
using win32::WriteAll;

// Tamarvell's temporary files: "~tv", 4 hexadecimal digits, ".tmp": 11 characters, as many
// as "mission.lvl", so that a temporary file's path is never longer than the game file's.
bool IsTempName(const std::string& name) {
    if (name.size() != 11 || name.compare(0, 3, "~tv") != 0 || name.compare(7, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = 3; i < 7; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TempFile::TempFile(const std::string& target) : target_(target) {
    const std::string folder = FolderPrefixOf(target);
    DWORD seed = ::GetTickCount() * 2654435761u ^ ::GetCurrentProcessId();
    for (int attempt = 0;; ++attempt) {
        seed = seed * 1664525u + 1013904223u;
        path_ = folder + "~tv" + Hex(seed >> 16, 4) + ".tmp";
        TAMARVELL_TEMP_FAULT_POINT(CreateTemp, target_);
        // No sharing: no other process, nor a later sweep, removes it while it is written.
        const HANDLE handle = ::CreateFileW(Wide(path_).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file_ = File(reinterpret_cast<std::intptr_t>(handle));
            TAMARVELL_FAULT_NAME(file_.handle(), target_, true);
            return;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
            path_.clear();
            throw IoError(static_cast<int>(error));
        }
    }
}

TempFile::~TempFile() {
    file_ = File();
    if (path_.empty())
        return;
    // Nothing may leave a destructor; the same path was converted when the file was made.
    try {
        ::DeleteFileW(Wide(path_).c_str());
    } catch (const IoError&) {
    }
}

void TempFile::Append(const char* data, std::size_t size) {
    WriteAll(Handle(file_), data, size);
    TAMARVELL_TEMP_FAULT_POINT(CopyData, target_);
}

namespace {

// Flushes the temporary file to disk and closes it, ready for its move.
void FlushAndClose(File& file) {
    TAMARVELL_FAULT_POINT(Flush, file.handle());
    if (!::FlushFileBuffers(Handle(file)))
        Fail();
    Close(file);
}

} // namespace

void TempFile::Commit() {
    FlushAndClose(file_);
    TAMARVELL_TEMP_FAULT_POINT(Rename, target_);
    // Wine would move over a read-only or held file that Windows keeps.
    CheckReplaceable(target_);
    // MoveFileEx replaces in one step; ReplaceFile is not atomic under Wine.
    if (!::MoveFileExW(Wide(path_).c_str(), Wide(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail();
    path_.clear();
}

bool TempFile::CommitUnlessPresent() {
    FlushAndClose(file_);
    TAMARVELL_TEMP_FAULT_POINT(Rename, target_);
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

} // namespace installer::platform::detail
