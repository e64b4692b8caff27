#pragma once

// Valve's KeyValues text, the format of Steam's own files such as libraryfolders.vdf: quoted or
// bare keys, each followed by a quoted or bare text value or by a section in braces.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace installer {

struct TKeyValue {
    enum class Kind { Value, SectionStart, SectionEnd };
    Kind kind;
    // The sections the item lies in; a section's start and end lie at the depth around it.
    std::size_t depth;
    std::string key;   // empty for a section's end
    std::string value; // a Value's text, with "\\", "\"", "\n" and "\t" unescaped
};

// Hands each item of text to each, in order. Steam's files are outside input: broken or
// truncated text yields the items before the break and never an item cut short (a text that
// runs into the end without its closing quote, space or brace is dropped), so the items of a
// text's start are always the first items of the whole; a byte-order mark, CR LF and "//"
// comments are read as Steam reads them. A platform condition ("[$LINUX]") is skipped and the
// item before it kept whatever the condition says, where Steam drops the item when the condition
// does not hold. Takes time linear in the text's length, however deep its sections nest.
void ReadKeyValues(std::string_view text, const std::function<void(const TKeyValue&)>& each);

} // namespace installer
