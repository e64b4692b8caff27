/*
 * Lists everything in a target's folder and deletes the files whose names IsTempName accepts,
 * going on to the next when one cannot be deleted.
 */
#include "Copies.h"

#include "TempFile.h"
#include "Win32.h"

#include <windows.h>

#include <string>

namespace installer::platform {

using win32::FolderPrefixOf;
using win32::Wide;

void RemoveLeftovers(const std::string& target) {
    const std::string folder = FolderPrefixOf(target);
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(Wide(folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // FindFirstFileW has already filled entry, so that one is handled before the next is asked
    // for.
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

} // namespace installer::platform
