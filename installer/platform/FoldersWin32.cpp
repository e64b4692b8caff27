// What the game finders read of the folders, on Windows: Steam's folders and files. All of it is
// outside input, read only and bounded; a disk that does not answer is bounded by the finder's
// caller.

#include "Folders.h"

#include "../IoError.h"
#include "Faults.h"
#include "Paths.h"
#include "Win32.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <type_traits>

namespace installer::platform {

using win32::Utf16;
using win32::Utf8OrNone;
using win32::Wide;

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

} // namespace

std::string HomeFolder() {
    // Steam on Windows keeps no folder of its own in the user's home: the registry tells.
    return "";
}

std::optional<std::string> EnvironmentFolder(const char*) {
    // Only Linux's launchers are found through it.
    return std::nullopt;
}

std::optional<std::string> RealPath(const std::string& path) {
    TAMARVELL_STALL_POINT(path);
    // Opening it follows links and junctions; the name the system gives back is spelled as the
    // folders on the disk are, whatever case and separators path has.
    const Handle handle(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle.get(), real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return std::nullopt;
        if (length < real.size()) {
            real.resize(length);
            break;
        }
        real.resize(length + 1);
    }
    if (real.rfind(L"\\\\?\\UNC\\", 0) == 0)
        real = L"\\\\" + real.substr(8);
    else if (real.rfind(L"\\\\?\\", 0) == 0)
        real = real.substr(4);
    return Utf8OrNone(real);
}

std::vector<std::string> SubFolders(const std::string& folder) {
    TAMARVELL_STALL_POINT(folder);
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileExW(Wide(PathBelow(folder, "*")).c_str(), FindExInfoBasic,
                                           &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..")
            continue;
        if (std::optional<std::string> usable = Utf8OrNone(name))
            names.push_back(std::move(*usable));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsRegularFile(const std::string& path) {
    TAMARVELL_STALL_POINT(path);
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) {
    TAMARVELL_STALL_POINT(path);
    const Handle handle(::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A pipe or a device would wait for a writer; only a file on a disk is read.
    if (handle.get() == INVALID_HANDLE_VALUE || ::GetFileType(handle.get()) != FILE_TYPE_DISK)
        return std::nullopt;
    std::string bytes;
    std::size_t filled = 0;
    while (filled < limit) {
        bytes.resize(std::min(limit, filled + 64 * 1024));
        DWORD count = 0;
        if (!::ReadFile(handle.get(), bytes.data() + filled,
                        static_cast<DWORD>(bytes.size() - filled), &count, nullptr))
            return std::nullopt;
        if (count == 0)
            break;
        filled += count;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace installer::platform
