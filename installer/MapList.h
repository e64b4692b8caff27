#pragma once

#include <functional>
#include <string>

namespace installer {

// The map list's file, relative to the current directory.
inline constexpr const char* kMapListFile = "data\\list.bft";
inline constexpr std::size_t kMapEntryMax = 30;

// Reads the map list and hands each entry to add, in file order, the moment its "#" is read,
// so that the entries before a failure are kept when the IoError is thrown.
void LoadMapList(const std::function<void(const std::string&)>& add);

} // namespace installer
