#pragma once

// Starting the game: what this system has to start it with, and the start itself. Which
// command starts which copy is the installer's choice (LaunchCommand.h), not the system's.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace installer::platform {

// The launchers' Flatpak ids, which the facts ask about and the commands run.
inline constexpr const char* kFlatpakSteam = "com.valvesoftware.Steam";
inline constexpr const char* kFlatpakHeroic = "com.heroicgameslauncher.hgl";
inline constexpr const char* kFlatpakLutris = "net.lutris.Lutris";
inline constexpr const char* kFlatpakBottles = "com.usebottles.bottles";

// What the system reports about an executable and the programs that could start it.
struct TLaunchFacts {
    // Windows: the shell starts any file itself, in its folder; nothing else is asked.
    bool shellStarts = false;
    std::string path;   // the executable as the system names it; on POSIX absolute
    std::string folder; // the folder that holds it
    enum class File {
        Missing,
        NotAFile,
        WindowsProgram, // starts with "MZ"
        Runnable,       // a file this system may run
        Other,
    } file = File::Missing;
    // The programs on the PATH, each where execvp would find it, or none.
    std::optional<std::string> steam, flatpak, xdgOpen, wine;
    bool flatpakSteam = false;       // Flatpak's Steam is deployed for the user or the system
    std::optional<std::string> snap; // snap on the PATH
    bool snapSteam = false;          // the Steam snap is installed
    // Linux's launchers of Windows games on the PATH, and whether their Flatpaks are deployed.
    std::optional<std::string> heroic, lutris, bottlesCli;
    bool flatpakHeroic = false, flatpakLutris = false, flatpakBottles = false;
    // The Wine prefix that holds the executable: the nearest folder above it with drive_c and
    // system.reg; none outside every prefix.
    std::optional<std::string> winePrefix;
};

// One start of a program: argv[0] is the program's full path (on Windows the file the shell
// opens, without arguments), started in folder with the environment's additions (POSIX: the
// shell's start on Windows takes none).
struct TLaunchCommand {
    std::vector<std::string> argv;
    std::string folder;
    std::vector<std::pair<std::string, std::string>> environment;

    bool operator==(const TLaunchCommand&) const = default;
};

// The facts for executable, the installer's path of the game as the user gave it.
TLaunchFacts LaunchFacts(const std::string& executable);

// Starts command detached from this process. owner is the native window that owns any message
// the system shows, or null. Throws InstallError naming file (the game's executable) when it
// could not get as far as the program.
void Spawn(const TLaunchCommand& command, const std::string& file, void* owner);

} // namespace installer::platform
