#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace installer {

// The map list's file, relative to the current directory.
inline constexpr const char* kMapListFile = "data\\list.bft";
inline constexpr std::size_t kMapEntryMax = 30;

using MapEntrySink = std::function<void(const std::string&)>;

// Reads the map list and hands each entry to add, in file order, the moment its "#" is read,
// so that the entries before a failure are kept when the IoError is thrown.
void LoadMapList(const MapEntrySink& add);

// The map list's rules on its bytes as they arrive, in pieces of any size: an entry ends at
// "#" and holds at most kMapEntryMax characters, line breaks are skipped and not counted, a
// byte 0 ends the entry's text, a control-Z ends the file, and text after the last "#" is no
// entry. Each entry goes to add the moment its "#" is read.
class MapListReader {
  public:
    explicit MapListReader(MapEntrySink add);
    // Reads the next piece; false once a control-Z has ended the file (nothing more is read).
    bool Read(std::string_view bytes);

  private:
    MapEntrySink add_;
    std::string entry_;
    bool textEnded_ = false;
    bool fileEnded_ = false;
};

} // namespace installer
