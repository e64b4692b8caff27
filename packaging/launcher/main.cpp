// /usr/bin/tamarvell: starts the installed Tamarvell in the player's own folder.

#include "PlayerFolder.h"

#include <cstdio>
#include <cstdlib>

int main(int, char** argv) {
    try {
        const std::string folder =
            launcher::PlayerFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        launcher::PreparePlayerFolder(folder, TAMARVELL_SHARED_DATA);
        // The folder must be prepared by now, as it becomes the working directory. This call
        // returns only by throwing, so the catch holds main's one return.
        launcher::StartProgram(folder, TAMARVELL_PROGRAM, argv);
    } catch (const launcher::LaunchError& error) {
        std::fprintf(stderr, "tamarvell: %s\n", error.what());
        return 1;
    }
}
