#pragma once

// What Lutris keeps about the games it installed: its database (pga.db) and each game's YAML
// configuration. Outside input: read from bytes already in memory, never by running Lutris.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The largest database that is read, the most rows taken from it, and the largest YAML file.
inline constexpr std::size_t kLutrisDatabaseLimit = 32 * 1024 * 1024;
inline constexpr std::size_t kLutrisRowLimit = 4096;
inline constexpr std::size_t kLutrisConfigLimit = 1024 * 1024;

struct TLutrisGame {
    std::string id;         // Lutris' own id, that lutris:rungameid/ takes
    std::string directory;  // the Wine prefix or install root
    std::string configPath; // the name of its YAML file in games/, without ".yml"

    bool operator==(const TLutrisGame&) const = default;
};

// The installed games of the database's table games (columns id, directory, installed,
// configpath), at most kLutrisRowLimit, in id order; only those whose id is a number, as
// Lutris' own are (lutris:rungameid/ would read anything after one as a launch's name). A broken
// database, or one that takes too long to answer, yields what was read before.
std::vector<TLutrisGame> LutrisGamesOf(const std::string& database);

struct TLutrisConfig {
    std::string exe;    // game: exe, absolute or relative to the game's directory
    std::string prefix; // game: prefix, the Wine prefix
};

// The largest lutris.conf that is read.
inline constexpr std::size_t kLutrisSettingsLimit = 1024 * 1024;

// Where lutris.conf moves the database: its [lutris] section's pga_path, read as Python's
// configparser reads it (keys in any case, "=" or ":", values trimmed and continued on deeper
// indented lines, "%%" for "%"). None when it does not move it (no such key, an empty value, a
// key before any section, which makes configparser drop the file); empty when the value is none
// Lutris could open ("%" that configparser refuses to interpolate).
std::optional<std::string> LutrisDatabasePathOf(std::string_view ini);

// What a game's YAML configuration says under game:; empty where it says nothing (or is
// broken).
TLutrisConfig LutrisConfigOf(std::string_view yaml);

// path as Python's os.path.expanduser makes it, which Lutris applies to a game's directory, exe
// and prefix: "~" and "~/..." from home, "~user/..." from that user's home (as it is for no
// such user), the home's trailing slashes dropped.
std::string ExpandedAsLutris(const std::string& path, const std::string& home);

} // namespace installer
