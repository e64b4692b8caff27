#include "MapList.h"

#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace installer {

namespace {

constexpr char kEntryEnd = '#';
constexpr char kFileEnd = 26; // control-Z

// The bytes inside an entry that are not its text: line breaks belong to the file's layout,
// and a byte 0 ends the text the list holds for the entry.
constexpr std::array<bool, 256> kNotText = [] {
    std::array<bool, 256> table{};
    table['\r'] = table['\n'] = table[0] = true;
    return table;
}();

} // namespace

MapListReader::MapListReader(MapEntrySink add) : add_(std::move(add)) {
    entry_.reserve(kMapEntryMax);
}

// Appends the text of the entry's bytes [from, to), which hold no "#" and no control-Z, in
// runs; once the entry is full or its text has ended, the rest up to its "#" is not looked at.
void MapListReader::Take(const char* from, const char* to) {
    while (from < to && !textEnded_ && entry_.size() < kMapEntryMax) {
        const char* const limit =
            from + std::min<std::size_t>(to - from, kMapEntryMax - entry_.size());
        const char* stop = from;
        while (stop < limit && !kNotText[static_cast<unsigned char>(*stop)])
            ++stop;
        entry_.append(from, stop);
        if (stop == limit)
            return;
        textEnded_ = *stop == 0;
        from = stop + 1;
    }
}

bool MapListReader::Read(std::string_view bytes) {
    if (fileEnded_ || bytes.empty())
        return !fileEnded_;
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    if (const void* stop = std::memchr(at, kFileEnd, bytes.size())) {
        end = static_cast<const char*>(stop);
        fileEnded_ = true;
    }
    while (at < end) {
        const auto* mark = static_cast<const char*>(std::memchr(at, kEntryEnd, end - at));
        if (!mark) {
            Take(at, end);
            break;
        }
        Take(at, mark);
        add_(entry_);
        entry_.clear();
        textEnded_ = false;
        at = mark + 1;
    }
    return !fileEnded_;
}

void LoadMapList(const MapEntrySink& add) {
    platform::File file = platform::OpenExisting(kMapListFile, platform::Access::Read);
    MapListReader reader(add);
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const std::size_t count = platform::Read(file, buffer.data(), buffer.size());
        if (count == 0 || !reader.Read(std::string_view(buffer.data(), count)))
            break;
    }
    platform::Close(file);
}

} // namespace installer
