#pragma once

// Text between the program and Windows' wide functions, for the platform layer and the window:
// inside the program a text is UTF-8, the system's is UTF-16.

#include <string>
#include <string_view>

namespace installer::platform::win32 {

std::wstring Utf16(std::string_view text);
// A name holding half of a surrogate pair (Windows allows it) has no UTF-8 form: that throws
// InstallError, which names the text with U+FFFD in its place.
std::string Utf8(std::wstring_view text);
// The same for a text that is only shown or compared, such as a control's: half a pair becomes
// U+FFFD.
std::string Utf8Shown(std::wstring_view text);

} // namespace installer::platform::win32
