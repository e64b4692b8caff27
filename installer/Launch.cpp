#include "Launch.h"

#include "IoError.h"
#include "LaunchCommand.h"
#include "State.h"
#include "finding/Finders.h"
#include "platform/Launch.h"

#include <chrono>

namespace installer {

namespace {
// The launchers' files are read at each launch; a disk that does not answer delays it by this
// at most.
constexpr std::chrono::milliseconds kSteamAnswerLimit{1000};
} // namespace

void StartCopy(const TFoundCopy& copy, void* owner) {
    platform::Spawn(LaunchCommandOf(copy, platform::LaunchFacts(copy.executable)), copy.executable,
                    owner);
}

void Launch(const std::string& executable, void* owner) {
    if (!State().GameChosen)
        return;
    Concerning(TFileRole::Executable, executable,
               [&] { StartCopy(CopyOf(executable, kSteamAnswerLimit), owner); });
}

} // namespace installer
