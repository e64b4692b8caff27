// libFuzzer: Steam's library list is outside input. Whatever the bytes, the reader ends, and
// what it yields holds: sections balance, no path holds a byte 0, and the text's start yields
// the first items and paths of the whole (nothing cut short is taken).

#include "installer/finding/KeyValues.h"
#include "installer/finding/SteamLibraries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

// The items as text, checking their depths on the way.
std::vector<std::string> Items(std::string_view text) {
    std::vector<std::string> items;
    std::size_t depth = 0;
    installer::ReadKeyValues(text, [&](const installer::TKeyValue& item) {
        Check(item.key.size() + item.value.size() <= text.size());
        switch (item.kind) {
        case installer::TKeyValue::Kind::SectionStart:
            Check(item.depth == depth++);
            break;
        case installer::TKeyValue::Kind::SectionEnd:
            Check(depth > 0 && item.depth == --depth);
            break;
        case installer::TKeyValue::Kind::Value:
            Check(item.depth == depth);
            break;
        }
        items.push_back(std::to_string(static_cast<int>(item.kind)) + ":" +
                        std::to_string(item.depth) + ":" + item.key + '\0' + item.value);
    });
    return items;
}

template <class T> bool StartsWith(const std::vector<T>& whole, const std::vector<T>& start) {
    if (start.size() > whole.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (whole[i] != start[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = installer::LibraryPathsOf(text);
    for (const std::string& path : paths)
        Check(path.find('\0') == std::string::npos && path.size() <= size);

    // A file cut at some byte, as a full disk or a crash leaves it.
    const std::size_t cut = size == 0 ? 0 : data[0] * size / 256;
    const std::string_view start = text.substr(0, cut);
    Check(StartsWith(Items(text), Items(start)));
    Check(StartsWith(paths, installer::LibraryPathsOf(start)));
    return 0;
}
