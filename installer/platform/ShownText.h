#pragma once

#include <string>
#include <string_view>

namespace installer::platform {

// Text read as 8-bit bytes (a map list's entry) as the system shows it, in the installer's text:
// on Windows from the ANSI code page into UTF-8, as the A functions would show it; on POSIX the
// bytes as they are, which the locale's UTF-8 shows.
std::string ShownText(std::string_view bytes);

} // namespace installer::platform
