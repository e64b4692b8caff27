#pragma once

// What the Win32 files of the platform layer share: paths for the wide functions, the error
// codes, whole writes.

#include "Files.h"
#include "WideText.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace installer::platform::win32 {

inline HANDLE Handle(const File& file) {
    return reinterpret_cast<HANDLE>(file.handle());
}

// Throws the system's code of the call that just failed; nothing may run in between.
[[noreturn]] void Fail();

// text as the program's UTF-8; none for a text with half a surrogate pair, which names nothing
// that Tamarvell could reach again.
std::optional<std::string> Utf8OrNone(std::wstring_view text);
// The process's current directory.
std::wstring CurrentFolder();
// Text the system holds as 8-bit bytes in its ANSI code page, as UTF-8.
std::string Utf8FromCodePage(std::string_view bytes);

// The full path that Windows makes of path, with its own clean-up.
std::wstring SystemFullPath(const std::wstring& path);

// The path for the wide file functions: always the \\?\ form of the full path, which has no
// length limit and which Windows takes as spelled. Without it Windows would drop a dot or a
// space at the end of a name, so that "Game.\x" reached "Game\x". Made here as Windows would
// make it otherwise: a relative path from the current directory, "/" as "\", "." and ".."
// and doubled separators resolved.
std::wstring Wide(const std::string& path);

// Writes all of data; a full disk or a short write throws IoError(101), "Disk full".
void WriteAll(HANDLE handle, const char* data, std::size_t size);

// The folder of path with its separator, ready for a name to follow.
inline std::string FolderPrefixOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

} // namespace installer::platform::win32
