// ./Tamarvell in the portable folder: starts lib/Tamarvell, which finds its Qt in lib/, with
// the folder as its working directory, so that its data/ is found from any folder.

#include "PlayerFolder.h"
#include "PortableFolder.h"
#include "SystemLibraries.h"

#include <cstdio>
#include <cstdlib>

int main(int, char** argv) {
    try {
        const char* display = std::getenv("DISPLAY");
        const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
        const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
        if (const auto problem = launcher::NoDisplay(display, waylandDisplay, runtimeDir)) {
            std::fprintf(stderr, "%s\n", problem->c_str());
            return 1;
        }
        // The loader's own line is all the program would leave of a missing library.
        const auto missing = launcher::MissingLibraries(
            launcher::SystemLibraries(),
            launcher::GivenDisplays(display, waylandDisplay, runtimeDir), launcher::Loads);
        if (!missing.empty()) {
            launcher::Tell(launcher::MissingLibrariesMessage(missing));
            return 1;
        }
        const std::string folder = launcher::OwnFolder();
        // The environment goes on as it came: nothing of the folder's reaches the games.
        launcher::StartProgram(folder, folder + "/lib/Tamarvell", argv);
    } catch (const launcher::LaunchError& error) {
        std::fprintf(stderr, "Tamarvell: %s\n", error.what());
        return 1;
    }
}
