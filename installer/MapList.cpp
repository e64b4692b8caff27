#include "MapList.h"

#include "platform/Platform.h"

#include <array>

namespace installer {

void LoadMapList(const std::function<void(const std::string&)>& add) {
    constexpr char kEntryEnd = '#';
    constexpr char kFileEnd = 26; // control-Z

    platform::File file = platform::OpenExisting(kMapListFile, platform::Access::Read);
    std::string entry;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const std::size_t count = platform::Read(file, buffer.data(), buffer.size());
        if (count == 0)
            break;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            if (c == kFileEnd) {
                platform::Close(file);
                return;
            }
            if (c == kEntryEnd) {
                // A byte 0 ends the text the list holds for the entry.
                add(std::string(entry.c_str()));
                entry.clear();
            } else if (c != '\r' && c != '\n' && entry.size() < kMapEntryMax) {
                // Line breaks belong to the file's layout, never to an entry.
                entry.push_back(c);
            }
        }
    }
    platform::Close(file);
}

} // namespace installer
