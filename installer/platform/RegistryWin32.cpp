// The registry's records of Steam and GOG, and the Program Files folders. Outside input, read
// only and bounded.

#include "Registry.h"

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

namespace {

constexpr DWORD kMostValueCharacters = 32 * 1024;
// Counts indexes tried in one view, so a subkey that is skipped uses up one of them too.
constexpr DWORD kMostSubKeys = 1024;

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
    // A missing key and a refused one look alike here: both give an empty Key, and the caller goes
    // on to the next view.
    if (::RegOpenKeyExW(Root(hive), Utf16(key).c_str(), 0, KEY_READ | view, &opened) !=
        ERROR_SUCCESS)
        return nullptr;
    return Key(opened);
}

// Asks for the size first, then reads into a buffer of that size; a value of another type, one
// over the limit or one without a UTF-8 form gives none.
std::optional<std::string> TextIn(HKEY key, const std::wstring& name) {
    DWORD bytes = 0;
    // RegGetValueW expands a REG_EXPAND_SZ itself and then counts it as REG_SZ, so this one flag
    // admits both.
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
    // The size counts the terminator and the buffer has one character to spare: "C:\G" reports 10
    // bytes, gets 6 characters and is cut to 4 here.
    text.resize(std::wcslen(text.c_str()));
    return Utf8OrNone(text);
}

std::vector<std::string> SubKeysIn(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0; i < kMostSubKeys; ++i) {
        wchar_t name[256];
        // Set anew in each round, as the call takes the buffer's size in it and returns the name's
        // length without the terminator.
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
    // Sorted within one view only; RegistrySubKeys appends the second view's names after the
    // first's.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::optional<std::string> RegistryText(RegistryHive hive, const std::string& key,
                                        const std::string& name) {
    for (const REGSAM view : kViews) {
        if (const Key opened = OpenKey(hive, key, view)) {
            // A key that opens but yields no usable text does not end the search: the 64-bit view
            // is still asked.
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
            // Compared exactly, so names that differ only in case both stay.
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
        // Too small a buffer returns the size needed, terminator included; a fit returns the
        // length without it. A folder of 300 characters gives 301 first, then 300, which is below
        // the new size.
        if (length >= folder.size()) {
            folder.resize(length);
            length = ::GetEnvironmentVariableW(variable, folder.data(),
                                               static_cast<DWORD>(folder.size()));
        }
        // Zero is an unset or empty variable; a length still too large means that the value grew
        // between the calls.
        if (length == 0 || length >= folder.size())
            continue;
        folder.resize(length);
        // Stops at three characters so that a root such as "C:\" keeps its separator.
        while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
            folder.pop_back();
        // A 32-bit program sees the x86 folder under two names; case does not tell them apart.
        std::wstring key = folder;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        // The folder keeps its own spelling; the lowercase key serves only the comparison.
        if (std::optional<std::string> usable = Utf8OrNone(folder))
            folders.push_back(std::move(*usable));
    }
    return folders;
}

} // namespace installer::platform
