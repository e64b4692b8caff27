// What the game finders read, on Windows: Steam's folders and files, the registry's records of
// Steam and GOG, the Program Files folders. All of it is outside input, read only and bounded;
// a disk that does not answer is bounded by the finder's caller.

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
using win32::Utf8;
using win32::Wide;

namespace {

constexpr DWORD kMostValueCharacters = 32 * 1024;
constexpr DWORD kMostSubKeys = 1024;

// text as the program's UTF-8; none for a text with half a surrogate pair, which names nothing
// that Tamarvell could reach again.
std::optional<std::string> Utf8OrNone(std::wstring_view text) {
    try {
        return Utf8(text);
    } catch (const InstallError&) {
        return std::nullopt;
    }
}

HKEY Root(RegistryHive hive) {
    return hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// Both views of the registry, the 32-bit programs' first.
constexpr REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

// key in one view (KEY_WOW64_32KEY or KEY_WOW64_64KEY), or none.
Key OpenKey(RegistryHive hive, const std::string& key, REGSAM view) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(Root(hive), Utf16(key).c_str(), 0, KEY_READ | view, &opened) !=
        ERROR_SUCCESS)
        return nullptr;
    return Key(opened);
}

std::optional<std::string> TextIn(HKEY key, const std::wstring& name) {
    DWORD bytes = 0;
    constexpr DWORD kText = RRF_RT_REG_SZ;
    if (::RegGetValueW(key, nullptr, name.c_str(), kText, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes > (kMostValueCharacters + 1) * sizeof(wchar_t))
        return std::nullopt;
    // It may grow meanwhile: then it is not read.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(key, nullptr, name.c_str(), kText, nullptr, text.data(), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    text.resize(std::wcslen(text.c_str()));
    return Utf8OrNone(text);
}

std::vector<std::string> SubKeysIn(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0; i < kMostSubKeys; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        const LONG result =
            ::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            continue;
        if (std::optional<std::string> usable = Utf8OrNone(std::wstring_view(name, length)))
            names.push_back(std::move(*usable));
    }
    std::sort(names.begin(), names.end());
    return names;
}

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

std::optional<std::string> RegistryText(RegistryHive hive, const std::string& key,
                                        const std::string& name) {
    for (const REGSAM view : kViews) {
        if (const Key opened = OpenKey(hive, key, view)) {
            if (std::optional<std::string> text = TextIn(opened.get(), Utf16(name)))
                return text;
        }
    }
    return std::nullopt;
}

std::vector<std::string> RegistrySubKeys(RegistryHive hive, const std::string& key) {
    std::vector<std::string> names;
    for (const REGSAM view : kViews) {
        const Key opened = OpenKey(hive, key, view);
        if (!opened)
            continue;
        for (std::string& name : SubKeysIn(opened.get())) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    return names;
}

std::vector<std::string> ProgramFilesFolders() {
    std::vector<std::string> folders;
    std::vector<std::wstring> seen;
    for (const wchar_t* variable : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        std::wstring folder(MAX_PATH, L'\0');
        DWORD length =
            ::GetEnvironmentVariableW(variable, folder.data(), static_cast<DWORD>(folder.size()));
        if (length >= folder.size()) {
            folder.resize(length);
            length = ::GetEnvironmentVariableW(variable, folder.data(),
                                               static_cast<DWORD>(folder.size()));
        }
        if (length == 0 || length >= folder.size())
            continue;
        folder.resize(length);
        while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
            folder.pop_back();
        // A 32-bit program sees the x86 folder under two names; case does not tell them apart.
        std::wstring key = folder;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        if (std::optional<std::string> usable = Utf8OrNone(folder))
            folders.push_back(std::move(*usable));
    }
    return folders;
}

} // namespace installer::platform
