#pragma once

// What the Win32 files of the platform layer share: paths for the wide functions, the error
// codes, whole writes.

#include "Files.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace installer::platform::win32 {

inline HANDLE Handle(const File& file) {
    return reinterpret_cast<HANDLE>(file.handle());
}

// Throws the system's code of the call that just failed; nothing may run in between.
[[noreturn]] void Fail();

// The path for the wide file functions: the ANSI text in the ANSI code page, as the A functions
// read it. A path too long for those gets the \\?\ form, which has no such limit but skips
// the usual clean-up of the path, so the full path is made first.
std::wstring Wide(const std::string& path);

// UTF-8 text as UTF-16 and back, for what the system gives and takes in UTF-16 (the registry,
// names in folders). Invalid UTF-8 throws IoError(123), "I/O error 123"; a lone surrogate
// becomes U+FFFD.
std::wstring Utf16(std::string_view text);
std::string Utf8(std::wstring_view text);

// Writes all of data; a full disk or a short write throws IoError(101), "Disk full".
void WriteAll(HANDLE handle, const char* data, std::size_t size);

// The folder of path with its separator, ready for a name to follow.
inline std::string FolderPrefixOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

} // namespace installer::platform::win32
