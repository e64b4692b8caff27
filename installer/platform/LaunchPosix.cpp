#include "Platform.h"

#include "../IoError.h"

namespace installer::platform {

void StartGame(const std::string& executable, void*) {
    throw InstallError("Tamarvell cannot start \"" + executable + "\" yet");
}

} // namespace installer::platform
