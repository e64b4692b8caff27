#include "Launch.h"
#include "Paths.h"
#include "Posix.h"

#include "../IoError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace installer::platform {

namespace {

constexpr const char* kSteamGame = "steam://rungameid/6060";
constexpr const char* kFlatpakSteam = "com.valvesoftware.Steam";

// What the child reports back through the pipe when it could not get to the program.
struct ChildFailure {
    int stage; // 0: setsid, 1: second fork, 2: working directory, 3: stdin, 4: exec
    int error;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void CannotStart(const std::string& file, const std::string& why) {
    throw InstallError("Tamarvell could not start \"" + file + "\": " + why);
}

bool IsRunnable(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program's full path as execvp would find it on PATH, or none.
std::optional<std::string> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string folder = folders.substr(at, end - at);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (IsRunnable(candidate))
            return candidate;
        if (end == folders.size())
            return std::nullopt;
        at = end + 1;
    }
}

// An absolute folder from the environment variable, or none.
std::optional<std::string> FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

// Whether Flatpak's Steam is deployed in the user's or the system's installation, where
// flatpak itself looks (its environment variables first).
bool FlatpakSteamInstalled() {
    std::vector<std::string> installations;
    if (const auto user = FolderFromEnvironment("FLATPAK_USER_DIR"))
        installations.push_back(*user);
    else if (const auto data = FolderFromEnvironment("XDG_DATA_HOME"))
        installations.push_back(*data + "/flatpak");
    else if (const auto home = FolderFromEnvironment("HOME"))
        installations.push_back(*home + "/.local/share/flatpak");
    installations.push_back(
        FolderFromEnvironment("FLATPAK_SYSTEM_DIR").value_or("/var/lib/flatpak"));
    for (const std::string& installation : installations) {
        if (posix::IsFolder(installation + "/app/" + kFlatpakSteam + "/current/active"))
            return true;
    }
    return false;
}

bool StartsWithMZ(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[2] = {};
    ssize_t count;
    do {
        count = ::read(fd, magic, sizeof magic);
    } while (count < 0 && errno == EINTR);
    ::close(fd);
    return count == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// A relative path as it stands when the working directory cannot be read: the start then
// fails with its own reason.
std::string AbsoluteOf(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    try {
        return CurrentDirectory() + "/" + path;
    } catch (const IoError&) {
        return path;
    }
}

[[noreturn]] void ReportAndExit(int pipe, int stage) {
    const ChildFailure failure{stage, errno};
    ssize_t ignored = ::write(pipe, &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
}

// Runs argv[0] in folder with stdin from /dev/null, as a grandchild in a session of its own, so
// it outlives Tamarvell and never becomes its zombie. Throws with errno text when the child
// could not get as far as the program.
void SpawnDetached(const std::string& file, const std::vector<std::string>& args,
                   const std::string& folder) {
    // Everything the child needs is ready before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* directory = folder.c_str();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        CannotStart(file, std::strerror(errno));

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        CannotStart(file, std::strerror(error));
    }
    if (child == 0) {
        ::close(report[0]);
        if (::setsid() < 0)
            ReportAndExit(report[1], 0);
        const pid_t game = ::fork();
        if (game < 0)
            ReportAndExit(report[1], 1);
        if (game > 0)
            ::_exit(0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        // Tamarvell ignores this one so that a file size limit fails a write; an ignored
        // signal would stay ignored in the game.
        ::sigaction(SIGXFSZ, &standard, nullptr);
        if (::chdir(directory) != 0)
            ReportAndExit(report[1], 2);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0)
            ReportAndExit(report[1], 3);
        if (null != STDIN_FILENO)
            ::close(null);
        // Descriptors Tamarvell holds (the X connection, files) are not the game's.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(argv[0], argv.data());
        ReportAndExit(report[1], 4);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ChildFailure failure{};
    ssize_t count;
    do {
        count = ::read(report[0], &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    ::close(report[0]);
    if (count == static_cast<ssize_t>(sizeof failure)) {
        const std::string reason = std::strerror(failure.error);
        if (failure.stage == 2)
            CannotStart(file, "its folder cannot be entered (" + reason + ")");
        CannotStart(file, reason);
    }
    if (count != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        CannotStart(file, "the process could not be started");
}

} // namespace

void StartGame(const std::string& executable, void*, SteamClient client) {
    const std::string path = AbsoluteOf(posix::Native(executable));
    struct stat info;
    if (executable.empty() || ::stat(path.c_str(), &info) != 0)
        CannotStart(executable, "the file does not exist");
    if (!S_ISREG(info.st_mode))
        CannotStart(executable, "it is not a file");
    const std::string folder = posix::ParentOf(path);

    // A Steam copy is started by Steam itself, which sets up Proton and the game's account:
    // the Steam that lists the game's library where that one is there, else the first found.
    if (Lower(path).find("steamapps/common/") != std::string::npos) {
        const auto steam = FindOnPath("steam");
        auto flatpak = FindOnPath("flatpak");
        if (flatpak && !FlatpakSteamInstalled())
            flatpak.reset();
        const std::vector<std::string> runSteam = {steam.value_or(""), kSteamGame};
        const std::vector<std::string> runFlatpak = {flatpak.value_or(""), "run", kFlatpakSteam,
                                                     kSteamGame};
        if (client == SteamClient::Flatpak && flatpak)
            return SpawnDetached(executable, runFlatpak, folder);
        if (steam)
            return SpawnDetached(executable, runSteam, folder);
        if (flatpak)
            return SpawnDetached(executable, runFlatpak, folder);
        if (const auto open = FindOnPath("xdg-open"))
            return SpawnDetached(executable, {*open, kSteamGame}, folder);
        CannotStart(executable, "neither Steam nor xdg-open is installed");
    }
    if (StartsWithMZ(path)) {
        if (const auto wine = FindOnPath("wine"))
            return SpawnDetached(executable, {*wine, path}, folder);
        CannotStart(executable, "Wine is not installed");
    }
    if (::access(path.c_str(), X_OK) != 0)
        CannotStart(executable, "it is neither a Windows program nor one this system can run");
    SpawnDetached(executable, {path}, folder);
}

} // namespace installer::platform
