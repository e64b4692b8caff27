#pragma once

// The game's folders on disk below the places Linux's launchers of Windows games install to:
// a Wine prefix's usual install folders, or a folder a launcher names.

#include <string>
#include <vector>

namespace installer {

// How deep below Program Files* (and below a launcher's install root) a game is looked for,
// and how many folders one search looks into at most.
inline constexpr int kInstallDepth = 3;
inline constexpr int kFolderBudget = 4096;

// The real path of the game's folder that executable names: the folder above its GameData when
// it is GameData/BattlefrontII.exe (in any case), else its own folder when that holds
// GameData/BattlefrontII.exe (a launcher's executable beside the game's). Empty when neither.
std::string GameFolderOfExecutable(const std::string& executable);

// The real path of folder when it holds GameData/BattlefrontII.exe, else empty.
std::string GameFolderAt(const std::string& folder);

// Whether prefix holds a drive_c folder.
bool HasDriveC(const std::string& prefix);

// The real paths of the game's folders below prefix's drive_c: in Program Files* to
// kInstallDepth and in GOG Games/*; each once, in byte order of the names.
std::vector<std::string> GameFoldersInPrefix(const std::string& prefix);

// The real paths of the game's folders at or below folder, to depth, in byte order.
std::vector<std::string> GameFoldersBelow(const std::string& folder, int depth);

} // namespace installer
