// Windows: the launchers these would read are Linux's.

#include "WineLaunchers.h"

namespace installer {

struct TWineSearch {};

TWineHomes WineHomesOfEnvironment() {
    return {};
}

std::shared_ptr<TWineSearch> StartWineSearch(const TWineHomes&) {
    return std::make_shared<TWineSearch>();
}

std::vector<TFoundCopy> FinishWineSearch(TWineSearch&, std::chrono::steady_clock::time_point) {
    return {};
}

} // namespace installer
