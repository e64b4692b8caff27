#include "LaunchCommand.h"

#include "CaseInsensitive.h"
#include "IoError.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace installer {

namespace {

using platform::TLaunchCommand;
using platform::TLaunchFacts;

using platform::kFlatpakBottles;
using platform::kFlatpakHeroic;
using platform::kFlatpakLutris;
using platform::kFlatpakSteam;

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
    TLaunchCommand runFlatpak =
        Run({facts.flatpak.value_or(""), "run", kFlatpakSteam, link}, facts);
    if (copy.steam == SteamClient::Flatpak && flatpak)
        return runFlatpak;
    // snap run takes the snap's app and hands the rest to it unread.
    if (copy.steam == SteamClient::Snap && facts.snap && facts.snapSteam)
        return Run({*facts.snap, "run", "steam", link}, facts);
    if (facts.steam)
        return Run({*facts.steam, link}, facts);
    if (flatpak)
        return runFlatpak;
    if (facts.xdgOpen)
        return Run({*facts.xdgOpen, link}, facts);
    ThrowCannotStart(copy.executable, "neither Steam nor xdg-open is installed");
}

// text as it may stand in a link's query: every byte but the unreserved ones as %XX.
std::string PercentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// A launcher that may be there natively and as a Flatpak: the one whose files named the copy
// where it is there, else the native one, else the Flatpak; none when neither.
std::optional<TLaunchCommand> NativeOrFlatpak(const TFoundCopy& copy, const TLaunchFacts& facts,
                                              const std::optional<std::string>& native,
                                              bool flatpakDeployed,
                                              std::vector<std::string> flatpakRun,
                                              const std::vector<std::string>& arguments) {
    const bool flatpak = facts.flatpak && flatpakDeployed;
    std::vector<std::string> viaFlatpak = {facts.flatpak.value_or(""), "run"};
    viaFlatpak.insert(viaFlatpak.end(), flatpakRun.begin(), flatpakRun.end());
    viaFlatpak.insert(viaFlatpak.end(), arguments.begin(), arguments.end());
    if (copy.flatpak && flatpak)
        return Run(std::move(viaFlatpak), facts);
    if (native) {
        std::vector<std::string> argv = {*native};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Run(std::move(argv), facts);
    }
    if (flatpak)
        return Run(std::move(viaFlatpak), facts);
    return std::nullopt;
}

TLaunchCommand ThroughHeroic(const TFoundCopy& copy, const TLaunchFacts& facts) {
    const std::string link =
        "heroic://launch?appName=" + PercentEncoded(copy.launcherId) +
        "&runner=" + (copy.source == CopySource::HeroicSideload ? "sideload" : "gog");
    if (auto command = NativeOrFlatpak(copy, facts, facts.heroic, facts.flatpakHeroic,
                                       {kFlatpakHeroic}, {link}))
        return *command;
    if (facts.xdgOpen)
        return Run({*facts.xdgOpen, link}, facts);
    ThrowCannotStart(copy.executable, "neither Heroic nor xdg-open is installed");
}

TLaunchCommand ThroughLutris(const TFoundCopy& copy, const TLaunchFacts& facts) {
    // Lutris' ids are numbers; anything after one would choose the game's launch for it.
    if (copy.launcherId.empty() ||
        copy.launcherId.find_first_not_of("0123456789") != std::string::npos)
        ThrowCannotStart(copy.executable, "its Lutris id \"" + copy.launcherId + "\" is no number");
    if (auto command = NativeOrFlatpak(copy, facts, facts.lutris, facts.flatpakLutris,
                                       {kFlatpakLutris}, {"lutris:rungameid/" + copy.launcherId}))
        return *command;
    ThrowCannotStart(copy.executable, "Lutris is not installed, neither lutris nor its Flatpak");
}

TLaunchCommand ThroughBottles(const TFoundCopy& copy, const TLaunchFacts& facts) {
    // Each value joined to its option: argparse then takes it whole, even one that reads as an
    // option itself. A bottle's program is started as the bottle's program, with its settings.
    std::vector<std::string> arguments = {"run", "--bottle=" + copy.launcherId};
    arguments.push_back(copy.program.empty() ? "--executable=" + facts.path
                                             : "--program=" + copy.program);
    if (auto command = NativeOrFlatpak(copy, facts, facts.bottlesCli, facts.flatpakBottles,
                                       {"--command=bottles-cli", kFlatpakBottles}, arguments))
        return *command;
    ThrowCannotStart(copy.executable,
                     "Bottles is not installed, neither bottles-cli nor its Flatpak");
}

} // namespace

TLaunchCommand LaunchCommandOf(const TFoundCopy& copy, const TLaunchFacts& facts) {
    if (facts.shellStarts)
        return Run({facts.path}, facts);
    switch (facts.file) {
    case TLaunchFacts::File::Missing:
        ThrowCannotStart(copy.executable, "the file does not exist");
    case TLaunchFacts::File::NotAFile:
        ThrowCannotStart(copy.executable, "it is not a file");
    default:
        break;
    }
    switch (copy.source) {
    case CopySource::HeroicGog:
    case CopySource::HeroicSideload:
        return ThroughHeroic(copy, facts);
    case CopySource::Lutris:
        return ThroughLutris(copy, facts);
    case CopySource::Bottles:
        return ThroughBottles(copy, facts);
    default:
        break;
    }
    if (LowerCase(facts.path).find("steamapps/common/") != std::string::npos)
        return ThroughSteam(copy, facts);
    switch (facts.file) {
    case TLaunchFacts::File::WindowsProgram:
        if (facts.wine) {
            TLaunchCommand command = Run({*facts.wine, facts.path}, facts);
            // Wine's default prefix is not the one the game is installed in.
            if (facts.winePrefix)
                command.environment.emplace_back("WINEPREFIX", *facts.winePrefix);
            return command;
        }
        ThrowCannotStart(copy.executable, "Wine is not installed");
    case TLaunchFacts::File::Runnable:
        return Run({facts.path}, facts);
    default:
        ThrowCannotStart(copy.executable,
                         "it is neither a Windows program nor one this system can run");
    }
}

} // namespace installer
