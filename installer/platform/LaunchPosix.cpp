#include "Folders.h"
#include "Launch.h"
#include "Paths.h"
#include "Posix.h"

#include "../IoError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace installer::platform {

namespace {

// What the child reports back through the pipe when it could not get to the program.
struct ChildFailure {
    int stage; // 0: setsid, 1: second fork, 2: working directory, 3: stdin, 4: exec
    int error;
};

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
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (IsRunnable(candidate))
            return candidate;
        if (end == folders.size())
            return std::nullopt;
        at = end + 1;
    }
}

// Whether the Flatpak app is deployed in the user's or the system's installation, where
// flatpak itself looks (its environment variables first).
bool FlatpakInstalled(const std::string& app) {
    std::vector<std::string> installations;
    if (const auto user = EnvironmentFolder("FLATPAK_USER_DIR"))
        installations.push_back(*user);
    else if (const auto data = EnvironmentFolder("XDG_DATA_HOME"))
        installations.push_back(*data + "/flatpak");
    else if (const auto home = EnvironmentFolder("HOME"))
        installations.push_back(*home + "/.local/share/flatpak");
    installations.push_back(EnvironmentFolder("FLATPAK_SYSTEM_DIR").value_or("/var/lib/flatpak"));
    for (const std::string& installation : installations) {
        if (posix::IsFolder(installation + "/app/" + app + "/current/active"))
            return true;
    }
    return false;
}

// Whether the snap is installed: snapd links its current revision as <mount>/<snap>/current,
// the mount being /snap or, where the distribution keeps it there, /var/lib/snapd/snap (both
// below SNAPPY_GLOBAL_ROOT, as snapd's dirs.go takes it).
bool SnapInstalled(const std::string& snap) {
    const std::string base = EnvironmentFolder("SNAPPY_GLOBAL_ROOT").value_or("");
    for (const char* mount : {"/snap/", "/var/lib/snapd/snap/"}) {
        if (posix::IsFolder(base + mount + snap + "/current"))
            return true;
    }
    return false;
}

// The nearest folder from folder up that holds a drive_c folder and a system.reg file: the Wine
// prefix a game there belongs to.
std::optional<std::string> WinePrefixOf(std::string folder) {
    while (!folder.empty() && folder[0] == '/') {
        struct stat info;
        if (posix::IsFolder(folder + "/drive_c") &&
            ::stat((folder + "/system.reg").c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return folder;
        if (folder == "/")
            break;
        folder = posix::ParentOf(folder);
    }
    return std::nullopt;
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

// This process's environment with additions, each replacing a variable of its name.
std::vector<std::string>
EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        const bool replaced =
            std::any_of(additions.begin(), additions.end(), [text](const auto& addition) {
                return text.substr(0, addition.first.size() + 1) == addition.first + "=";
            });
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : additions)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Runs args[0] in folder with stdin from /dev/null, as a grandchild in a session of its own, so
// it outlives Tamarvell and never becomes its zombie. Throws with errno text when the child
// could not get as far as the program.
void SpawnDetached(const std::string& file, const std::vector<std::string>& args,
                   const std::string& folder,
                   const std::vector<std::pair<std::string, std::string>>& additions) {
    // Everything the child needs is ready before fork: after it only async-signal-safe calls.
    const std::vector<char*> argv = Pointers(args);
    const std::vector<std::string> environment = EnvironmentWith(additions);
    const std::vector<char*> envp = Pointers(environment);
    const char* directory = folder.c_str();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        ThrowCannotStart(file, std::strerror(errno));

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        ThrowCannotStart(file, std::strerror(error));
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
        struct sigaction standard = {};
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
        ::execve(argv[0], argv.data(), envp.data());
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
            ThrowCannotStart(file, "its folder cannot be entered (" + reason + ")");
        ThrowCannotStart(file, reason);
    }
    if (count != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ThrowCannotStart(file, "the process could not be started");
}

} // namespace

TLaunchFacts LaunchFacts(const std::string& executable) {
    TLaunchFacts facts;
    facts.path = AbsoluteOf(posix::Native(executable));
    facts.folder = posix::ParentOf(facts.path);
    struct stat info;
    if (executable.empty() || ::stat(facts.path.c_str(), &info) != 0)
        facts.file = TLaunchFacts::File::Missing;
    else if (!S_ISREG(info.st_mode))
        facts.file = TLaunchFacts::File::NotAFile;
    else if (StartsWithMZ(facts.path))
        facts.file = TLaunchFacts::File::WindowsProgram;
    else if (::access(facts.path.c_str(), X_OK) == 0)
        facts.file = TLaunchFacts::File::Runnable;
    else
        facts.file = TLaunchFacts::File::Other;
    facts.steam = FindOnPath("steam");
    facts.flatpak = FindOnPath("flatpak");
    facts.flatpakSteam = FlatpakInstalled(kFlatpakSteam);
    facts.snap = FindOnPath("snap");
    facts.snapSteam = SnapInstalled("steam");
    facts.xdgOpen = FindOnPath("xdg-open");
    facts.wine = FindOnPath("wine");
    facts.heroic = FindOnPath("heroic");
    facts.lutris = FindOnPath("lutris");
    facts.bottlesCli = FindOnPath("bottles-cli");
    facts.flatpakHeroic = FlatpakInstalled(kFlatpakHeroic);
    facts.flatpakLutris = FlatpakInstalled(kFlatpakLutris);
    facts.flatpakBottles = FlatpakInstalled(kFlatpakBottles);
    facts.winePrefix = WinePrefixOf(facts.folder);
    return facts;
}

void Spawn(const TLaunchCommand& command, const std::string& file, void*) {
    if (command.argv.empty())
        ThrowCannotStart(file, "the process could not be started");
    SpawnDetached(file, command.argv, command.folder, command.environment);
}

} // namespace installer::platform
