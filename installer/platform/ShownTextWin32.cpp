/*
 * Converts by way of UTF-16, without the strict check for invalid bytes.
 */
#include "ShownText.h"

#include "Win32.h"

namespace installer::platform {

std::string ShownText(std::string_view bytes) {
    return win32::Utf8FromCodePage(bytes);
}

} // namespace installer::platform
