#pragma once

// A copy of the game on this machine: what every finder returns, what the open dialog shows and
// what Launch starts.

#include <string>

namespace installer {

// Where a copy was found. A new finder adds its row; what it needs to start is in the copy.
enum class CopySource {
    Chosen, // picked by hand: no finder knows it
    Steam,
    Gog,  // GOG's installer recorded it in the registry
    Disc, // the disc's installer put it in its usual folder below Program Files
    // Linux's launchers of Windows games, in the order they are asked.
    HeroicGog,      // Heroic's GOG library; launcherId: the GOG appName
    HeroicSideload, // a game added to Heroic by hand; launcherId: its app_name
    Lutris,         // launcherId: the game's id in Lutris' database
    Bottles,        // launcherId: the bottle's name, as bottles-cli takes it; maybe a program
    WinePrefix,     // below a Wine prefix's drive_c
};

// The Steam whose library list holds a copy's library, where that is known.
enum class SteamClient { Unknown, Native, Flatpak, Snap };

// Where every copy keeps the game's executable: in GameData below the copy's own folder, spelled
// so by the installers (a Windows game finds it in any case).
inline constexpr const char* kGameDataFolder = "GameData";
inline constexpr const char* kExecutableName = "BattlefrontII.exe";
inline constexpr const char* kExecutableInCopy = "GameData/BattlefrontII.exe";

// Steam's own id of the game, which its launcher starts by.
inline constexpr const char* kSteamGameId = "6060";

struct TFoundCopy {
    std::string executable; // the game's BattlefrontII.exe
    std::string folder;     // the copy's own folder, that the open dialog offers; empty if chosen
    CopySource source = CopySource::Chosen;
    SteamClient steam = SteamClient::Unknown;
    std::string launcherId; // the id its launcher starts it by, where it has one
    bool flatpak = false;  // found in the files of its launcher's Flatpak (Heroic, Lutris, Bottles)
    std::string program{}; // the name of the bottle's program that starts it, where one does
};

} // namespace installer
