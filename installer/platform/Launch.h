#pragma once

// Starting the game.

#include <string>

namespace installer::platform {

// The Steam whose library list holds a game's library, where that is known.
enum class SteamClient { Unknown, Native, Flatpak };

// Starts the game's executable with its own folder as working directory, detached from this
// process. owner is the native window that owns any message the system shows, or null. A copy
// below steamapps/common/ is started through Steam: the one steam names where it is installed,
// else the first Steam there is. Throws InstallError naming the file when nothing could start.
void StartGame(const std::string& executable, void* owner,
               SteamClient steam = SteamClient::Unknown);

} // namespace installer::platform
