// Windows' launch: the shell starts the executable itself, in its folder, whatever the copy
// (the facts say so, LaunchWin32.cpp). Linux's table of launchers (LaunchCommandPosix.cpp) has
// no use there and is not linked.

#include "LaunchCommand.h"

namespace installer {

platform::TLaunchCommand LaunchCommandOf(const TFoundCopy& /*copy*/,
                                         const platform::TLaunchFacts& facts) {
    platform::TLaunchCommand command;
    command.argv = {facts.path};
    command.folder = facts.folder;
    return command;
}

} // namespace installer
