// The Windows program's choice of command, as it ships: its own rule on the platform's facts,
// not Linux's table (which installer_tests runs under Wine too).

#include "installer/LaunchCommand.h"
#include "installer/platform/Launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using installer::CopySource;
using installer::SteamClient;

TEST(LaunchCommandWin32, TheShellStartsEveryCopyInItsOwnFolder) {
    // Below steamapps\common, where Linux would go through Steam, and from every finder: the
    // shell starts the file itself, with nothing else asked of the system.
    const std::string game = "C:\\Games\\Steam\\steamapps\\common\\SWBF2\\GameData";
    const std::string executable = game + "\\BattlefrontII.exe";
    for (const CopySource source :
         {CopySource::Chosen, CopySource::Steam, CopySource::Gog, CopySource::Disc,
          CopySource::HeroicGog, CopySource::WinePrefix}) {
        installer::TFoundCopy copy;
        copy.executable = executable;
        copy.source = source;
        copy.steam = source == CopySource::Steam ? SteamClient::Native : SteamClient::Unknown;
        const installer::platform::TLaunchCommand command =
            installer::LaunchCommandOf(copy, installer::platform::LaunchFacts(executable));
        EXPECT_EQ(command.argv, std::vector<std::string>{executable});
        EXPECT_EQ(command.folder, game);
        EXPECT_TRUE(command.environment.empty());
    }
}

} // namespace
