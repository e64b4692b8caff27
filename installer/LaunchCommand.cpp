/*
 * Turns a found copy and the facts about its executable into an argument list and a working
 * folder, and starts nothing itself. LaunchCommandOf tests the cases in a fixed order: shell
 * start, unusable file, Steam library path, then the kind of file. Every branch returns a command
 * or throws InstallError through CannotStart.
 */
#include "LaunchCommand.h"

#include "IoError.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace installer {

namespace {

using platform::TLaunchCommand;
using platform::TLaunchFacts;

constexpr const char* kFlatpakSteam = "com.valvesoftware.Steam";

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so each char, which may be signed,
    // goes through unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void CannotStart(const std::string& file, const std::string& why) {
    throw InstallError("Tamarvell could not start \"" + file + "\": " + why);
}

// argv started in the executable's own folder.
TLaunchCommand Run(std::vector<std::string> argv, const TLaunchFacts& facts) {
    TLaunchCommand command;
    command.argv = std::move(argv);
    command.folder = facts.folder;
    return command;
}

TLaunchCommand ThroughSteam(const TFoundCopy& copy, const TLaunchFacts& facts) {
    const std::string link =
        "steam://rungameid/" + (copy.launcherId.empty() ? kSteamGameId : copy.launcherId);
    // flatpak without its Steam cannot start the game.
    const bool flatpak = facts.flatpak && facts.flatpakSteam;
    // Built before flatpak is known to be there, hence the value_or; it is returned only where the
    // flag above holds.
    const TLaunchCommand runFlatpak =
        Run({facts.flatpak.value_or(""), "run", kFlatpakSteam, link}, facts);
    // Only a copy from the Flatpak Steam prefers it; for others it comes after a native Steam.
    if (copy.steam == SteamClient::Flatpak && flatpak)
        return runFlatpak;
    if (facts.steam)
        return Run({*facts.steam, link}, facts);
    if (flatpak)
        return runFlatpak;
    if (facts.xdgOpen)
        return Run({*facts.xdgOpen, link}, facts);
    CannotStart(copy.executable, "neither Steam nor xdg-open is installed");
}

} // namespace

TLaunchCommand LaunchCommandOf(const TFoundCopy& copy, const TLaunchFacts& facts) {
    if (facts.shellStarts)
        return Run({facts.path}, facts);
    switch (facts.file) {
    case TLaunchFacts::File::Missing:
        CannotStart(copy.executable, "the file does not exist");
    case TLaunchFacts::File::NotAFile:
        CannotStart(copy.executable, "it is not a file");
    default:
        break;
    }
    // Comes before the Wine case, so a Windows program under "SteamApps/Common/" goes to Steam
    // even where Wine is installed.
    if (Lower(facts.path).find("steamapps/common/") != std::string::npos)
        return ThroughSteam(copy, facts);
    switch (facts.file) {
    case TLaunchFacts::File::WindowsProgram:
        if (facts.wine)
            return Run({*facts.wine, facts.path}, facts);
        CannotStart(copy.executable, "Wine is not installed");
    case TLaunchFacts::File::Runnable:
        return Run({facts.path}, facts);
    default:
        CannotStart(copy.executable, "it is neither a Windows program nor one this system can run");
    }
}

} // namespace installer
