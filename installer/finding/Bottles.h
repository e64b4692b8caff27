#pragma once

// What Bottles writes about a bottle: its bottle.yml, and the placeholder.yml that stands in
// Bottles' folder for a bottle kept elsewhere. Outside input, read as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The largest bottle.yml that is read.
inline constexpr std::size_t kBottleConfigLimit = 1024 * 1024;

// The bottle's name as bottle.yml gives it (its top-level Name), which bottles-cli takes; none
// when it gives none or is broken.
std::optional<std::string> BottleNameOf(std::string_view yaml);

// A program added to the bottle (an entry of bottle.yml's External_Programs): the name
// bottles-cli's --program takes, and its path, a Unix one or a Windows one ("C:\\...") into the
// bottle as Bottles' WinePath.is_windows tells them apart.
struct TBottleProgram {
    std::string name;
    std::string path;

    bool operator==(const TBottleProgram&) const = default;
};

// The bottle's programs in file order (which is Bottles': it writes the keys sorted and reads
// them so), each with a name; path empty where it gives none. None when broken.
std::vector<TBottleProgram> BottleProgramsOf(std::string_view yaml);

// The folder placeholder.yml names as the bottle's (its top-level Path); none when it names
// none, which Bottles takes for a broken bottle.
std::optional<std::string> PlaceholderPathOf(std::string_view yaml);

} // namespace installer
