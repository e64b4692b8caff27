#include "Launch.h"

#include "State.h"
#include "platform/Platform.h"

namespace installer {

void Launch(const std::string& executable, void* owner) {
    if (!State().GameChosen)
        return;
    platform::StartGame(executable, owner);
}

} // namespace installer
