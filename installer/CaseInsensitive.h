#pragma once

// Text compared and folded as Windows, and so the game, treats names: ASCII letters without
// regard to case, every other byte as it is.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace installer {

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

inline std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace installer
