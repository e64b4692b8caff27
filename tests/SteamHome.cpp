/*
 * Builds a throwaway home folder with Steam libraries in it and points the environment at it, for
 * tests that search for the game. ScopedHome sets the variables through ScopedEnvironment objects
 * that put the old values back when destroyed. SteamHome writes games, decoys, links and library
 * lists under a root folder and records in games which copies a search should report, and for
 * which client.
 */
#include "SteamHome.h"

#include <cstdlib>

namespace tamarvell::test {

using installer::SteamClient;

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : name_(name) {
    // Copied before the change, since setenv may invalidate the pointer from getenv. A variable
    // that was not set leaves previous_ empty, and the destructor then unsets it instead of making
    // it an empty string.
    if (const char* previous = std::getenv(name))
        previous_ = previous;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedHome::ScopedHome(const fs::path& home, const std::optional<std::string>& configHome,
                       const std::optional<std::string>& dataHome,
                       const std::optional<std::string>& winePrefix) {
    variables_.emplace_back("HOME", home.string());
    variables_.emplace_back("XDG_CONFIG_HOME", configHome);
    variables_.emplace_back("XDG_DATA_HOME", dataHome);
    variables_.emplace_back("WINEPREFIX", winePrefix);
}

ScopedHome::~ScopedHome() {
    // Undone last to first, an order that destroying the container would not promise.
    while (!variables_.empty())
        variables_.pop_back();
}

fs::path AddSteamGame(const fs::path& library, const std::string& name,
                      const std::string& executable) {
    const fs::path folder = library / "steamapps" / "common" / name;
    WriteBytes(folder / executable, "MZ stand-in");
    return folder;
}

std::string LibraryFoldersVdf(const std::vector<std::string>& libraries) {
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        std::string escaped;
        for (char c : libraries[i]) {
            // A backslash or quote gets a backslash in front, so back\slash is written as
            // back\\slash.
            if (c == '\\' || c == '"')
                escaped.push_back('\\');
            escaped.push_back(c);
        }
        vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + escaped +
               "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4810351244452254934\"\n"
               "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"6060\"\t\t\"9137803561\"\n"
               "\t\t}\n\t}\n";
    }
    return vdf + "}\n";
}

SteamHome::SteamHome(const fs::path& root)
    : home(root / "home"), native(home / ".local" / "share" / "Steam"),
      flatpak(home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam"),
      disk(root / "other disk" / "SteamLibrary") {
    const fs::path classic = AddSteamGame(native, "Star Wars Battlefront II Classic");
    // Decoys: a game with another executable, then a GameData folder with none.
    AddSteamGame(native, "Half-Life 2", "hl2_linux");
    fs::create_directories(native / "steamapps" / "common" / "Empty Game" / "GameData");
    fs::create_directories(home / ".steam");
    // The relative target is resolved from .steam, so it leads to the native folder inside this
    // same home.
    fs::create_directory_symlink("../.local/share/Steam", home / ".steam" / "steam");
    fs::create_directory_symlink("../.local/share/Steam", home / ".steam" / "root");

    const fs::path mixed = AddSteamGame(disk, "SWBF2", "GAMEDATA/battlefrontII.EXE");
    // A second way to the classic copy, which still counts once in games.
    fs::create_directory_symlink(classic, disk / "steamapps" / "common" / "Classic again");
    // A copy that would be found if backslashes were taken as separators or kept.
    const fs::path backslash = root / "back\\slash";
    AddSteamGame(backslash, "Star Wars Battlefront II");
    WriteBytes(native / "config" / "libraryfolders.vdf",
               LibraryFoldersVdf({(home / ".steam" / "steam").string(), disk.string(),
                                  (root / "gone" / "SteamLibrary").string(), backslash.string()}));

    const fs::path sandboxed = AddSteamGame(flatpak, "Battlefront II");
    // The flat form of the list, with the path directly under its number and CRLF line ends. It
    // names disk again, which the native list already holds.
    WriteBytes(flatpak / "steamapps" / "libraryfolders.vdf",
               "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\r\n"
               "\t\"ContentStatsID\"\t\t\"-123\"\r\n\t\"1\"\t\t\"" +
                   disk.string() + "\"\r\n}\r\n");

    // Canonical paths, so a copy reached through a link compares equal. The one on disk is listed
    // by both clients but expected once, as Native.
    games = {{fs::canonical(classic), SteamClient::Native},
             {fs::canonical(mixed), SteamClient::Native},
             {fs::canonical(sandboxed), SteamClient::Flatpak}};
}

} // namespace tamarvell::test
