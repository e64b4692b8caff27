#include "SystemLibraries.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace launcher {
namespace {

// Made at configure time from packaging/linux/system-libraries.txt.
constexpr SystemLibrary kTable[] = {
#include "SystemLibraryTable.inc"
};

bool Given(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// Runs a message program and waits for it; false where it cannot start or fails.
bool Run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::span<const SystemLibrary> SystemLibraries() {
    return kTable;
}

Displays GivenDisplays(const char* display, const char* waylandDisplay, const char* runtimeDir) {
    Displays displays;
    displays.x11 = Given(display);
    displays.wayland = Given(waylandDisplay);
    // Wayland's clients connect to wayland-0 when WAYLAND_DISPLAY is not set.
    struct stat status = {};
    if (!displays.wayland && Given(runtimeDir) && runtimeDir[0] == '/' &&
        ::stat((std::string(runtimeDir) + "/wayland-0").c_str(), &status) == 0 &&
        S_ISSOCK(status.st_mode))
        displays.wayland = true;
    return displays;
}

std::vector<SystemLibrary> MissingLibraries(std::span<const SystemLibrary> libraries,
                                            Displays displays,
                                            const std::function<bool(const char*)>& loads) {
    std::vector<SystemLibrary> start, x11, wayland;
    for (const SystemLibrary& library : libraries) {
        const bool given = library.need == Need::Start ||
                           (library.need == Need::X11 && displays.x11) ||
                           (library.need == Need::Wayland && displays.wayland);
        if (!given || loads(library.name))
            continue;
        (library.need == Need::Start ? start
         : library.need == Need::X11 ? x11
                                     : wayland)
            .push_back(library);
    }
    // Qt falls back to the other platform where one's plugin cannot load.
    if ((displays.x11 && x11.empty()) || (displays.wayland && wayland.empty()))
        return start;
    start.insert(start.end(), x11.begin(), x11.end());
    start.insert(start.end(), wayland.begin(), wayland.end());
    return start;
}

bool Loads(const char* name) {
    // Only loaded to see that it loads: the process is replaced by the program next.
    return ::dlopen(name, RTLD_LAZY | RTLD_LOCAL) != nullptr;
}

std::string MissingLibrariesMessage(const std::vector<SystemLibrary>& missing) {
    std::string message = "Tamarvell cannot start because your system lacks these libraries:\n";
    for (const SystemLibrary& library : missing)
        message += std::string("  ") + library.name + " (package " + library.debian +
                   " on Debian and Ubuntu, " + library.fedora + " on Fedora, " + library.arch +
                   " on Arch)\n";
    message += "Install them with your system's package manager, then start Tamarvell again.";
    return message;
}

void Tell(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (::isatty(STDERR_FILENO))
        return;
    // Started from a menu: the desktop's own way of showing a message, the first that works.
    for (auto& arguments : std::vector<std::vector<std::string>>{
             {"zenity", "--error", "--title=Tamarvell", "--no-markup", "--text=" + message},
             {"kdialog", "--title", "Tamarvell", "--error", message},
             {"notify-send", "--urgency=critical", "--app-name=Tamarvell", "Tamarvell", message},
             {"xmessage", "-center", message},
         })
        if (Run(arguments))
            return;
}

} // namespace launcher
