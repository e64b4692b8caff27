#include "Launch.h"

#include "State.h"
#include "SteamLibraries.h"
#include "platform/Launch.h"

namespace installer {

namespace {
// Steam's lists are read at each launch; a disk that does not answer delays it by this at most.
constexpr std::chrono::milliseconds kSteamAnswerLimit{1000};
} // namespace

void Launch(const std::string& executable, void* owner) {
    if (!State().GameChosen)
        return;
    platform::StartGame(executable, owner, SteamClientOf(executable, kSteamAnswerLimit));
}

} // namespace installer
