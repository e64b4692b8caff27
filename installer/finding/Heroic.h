#pragma once

// What Heroic Games Launcher writes about the games it installed: its GOG library, the games
// added to it by hand, and each game's own settings. Outside input, read as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The most of one of Heroic's files that is read, and of the games taken from one.
inline constexpr std::size_t kHeroicFileLimit = 8 * 1024 * 1024;
inline constexpr std::size_t kHeroicGameLimit = 4096;

// A game as Heroic names it: its id and a path (the install folder of a GOG game, the
// executable of a game added by hand).
struct THeroicGame {
    std::string appName;
    std::string path;

    bool operator==(const THeroicGame&) const = default;
};

// The games of gog_store/installed.json ("installed": each entry's "appName" and
// "install_path"), in file order. Anything else, broken or nested too deep, yields none.
std::vector<THeroicGame> HeroicGogGamesOf(std::string_view json);

// The games of sideload_apps/library.json ("games": each entry's "app_name" and
// "install"."executable"), in file order, as HeroicGogGamesOf.
std::vector<THeroicGame> HeroicSideloadGamesOf(std::string_view json);

// The Wine prefix GamesConfig/<appName>.json gives the game ("<appName>"."winePrefix"), as
// written (a "~" in it not yet the home).
std::optional<std::string> HeroicWinePrefixOf(std::string_view json, const std::string& appName);

// The Wine prefix config.json gives the games without one of their own
// ("defaultSettings"."winePrefix"), as written.
std::optional<std::string> HeroicDefaultWinePrefixOf(std::string_view json);

// A winePrefix as Heroic makes it: its first "~", wherever it stands, becomes home.
std::string ExpandedAsHeroic(const std::string& path, const std::string& home);

} // namespace installer
