// The installer's file work against the plain operations it is built on, in one run:
// the map list reader on 1, 10 and 100 MB lists against read() with a memchr for every "#",
// Make's patch and install against copy_file, and the Steam finder against the least that finds
// the same copies.

#include "installer/MapList.h"
#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/finding/SteamLibraries.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Discards progress, so the timings of Make hold no cost of drawing a bar.
struct NoBar : installer::ProgressBar {
    void SetPosition(int) override {}
};

// Creates missing parent folders and replaces an existing file. The explicit flush makes a failed
// write throw here; left to the stream's destructor, the error would go unnoticed.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// fsync acts on the file, not on the descriptor that wrote it, so a fresh read-only descriptor is
// enough to push out what copy_file wrote before.
void Flush(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot flush " + path.string());
}

// A home folder with a template and a game folder, made once for the whole run.
struct Scene {
    // Moves the whole process into root, because the list is later opened by the relative path
    // data/list.bft. The process id in the name keeps two runs at the same time apart.
    Scene() {
        root = fs::temp_directory_path() / ("tamarvell-bench-" + std::to_string(::getpid()));
        // Long enough to hold the patch offset and one whole record, with 512 bytes left after
        // them.
        std::string bytes(installer::MissionPatchOffset + installer::TMissionRecord::kSize + 512,
                          'x');
        Write(root / "data" / "new" / "mission.lvl", bytes);
        fs::create_directories(root / "game" / "data" / "_lvl_pc");
        fs::current_path(root);
        installer::ActivationReset();
        installer::ChooseGame((root / "game" / "BattlefrontII.exe").string());
    }
    // Steps out of root before deleting it, so the process is not left in a removed folder. Both
    // calls take an error code because an exception leaving a destructor would end the program.
    ~Scene() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(root, ignored);
    }
    fs::path templateFile() const { return root / "data" / "new" / "mission.lvl"; }
    fs::path gameFile() const { return root / "game" / "data" / "_lvl_pc" / "mission.lvl"; }

    fs::path root;
    // Writes a map list of at least megabytes MB, unless it is there already; returns its size.
    std::size_t WriteList(std::int64_t megabytes) {
        // The library calls a benchmark function several times, to settle the iteration count and
        // for repetitions. Remembering the last size spares those calls, and the floor that
        // follows with the same size, a rewrite.
        if (listMegabytes != megabytes) {
            std::string list;
            // The shift binds tighter than the comparison: 1 MB means 1 << 20 = 1,048,576 bytes.
            // The loop stops after the entry that reaches it, so the list may run over by part of
            // an entry. Each entry holds one "#", which lets the floor's marks be compared with
            // the reader's entries.
            for (int i = 0; list.size() < static_cast<std::size_t>(megabytes) << 20; ++i)
                list += "kashyyyk " + std::to_string(i) + "#\r\n";
            Write(root / "data" / "list.bft", list);
            listMegabytes = megabytes;
            listSize = list.size();
        }
        return listSize;
    }
    // Zero is none of the sizes asked for, so the first call writes the list.
    std::int64_t listMegabytes = 0;
    std::size_t listSize = 0;
};

// Built on first use, so a run whose filter picks no benchmark that needs the scene never makes it
// or changes folder. It is destroyed at exit, after main has printed the ratios.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void LoadMapList(benchmark::State& state) {
    // Writing the list comes before the loop because timing starts only when the loop does.
    const std::size_t size = TheScene().WriteList(state.range(0));
    std::size_t entries = 0;
    for (auto _ : state)
        installer::LoadMapList([&](const std::string& entry) {
            benchmark::DoNotOptimize(entry.data());
            ++entries;
        });
    // Uses the list's exact byte count, not the nominal megabytes. The library turns the total
    // into the bytes_per_second counter that RatioReporter picks up.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["entries"] = static_cast<double>(entries / state.iterations());
}

// The floor: the same file read with read() in the same blocks, and a memchr for every "#".
void ReadAndFindMarks(benchmark::State& state) {
    const std::size_t size = TheScene().WriteList(state.range(0));
    std::vector<char> buffer(64 * 1024);
    std::size_t marks = 0;
    for (auto _ : state) {
        const int fd = ::open("data/list.bft", O_RDONLY);
        if (fd < 0)
            throw std::runtime_error("cannot open the list");
        // Declared outside the inner loop so that its last value can be checked afterwards: 0 is
        // the end of the file, a negative count a failed read.
        ssize_t count;
        while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
            const char* at = buffer.data();
            const char* end = at + count;
            // Resumes one past each mark. In a block "a#b#" at moves to 2, then to 4, where the
            // remaining length is 0 and memchr returns null. A mark is a single byte, so none can
            // be split between two blocks and nothing is carried over.
            while (const void* mark = std::memchr(at, '#', static_cast<std::size_t>(end - at))) {
                at = static_cast<const char*>(mark) + 1;
                ++marks;
            }
        }
        if (count < 0 || ::close(fd) != 0)
            throw std::runtime_error("cannot read the list");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["entries"] = static_cast<double>(marks / state.iterations());
}

// Each size's reader right before its floor, so both read the same file; three sizes show
// that the reader is linear: the same bytes per second for each.
constexpr std::int64_t kListMegabytes[] = {1, 10, 100};
// Benchmarks run in the order they are registered, so this gives LoadMapList/1,
// ReadAndFindMarks/1, LoadMapList/10 and so on, and the list is written once per size. The "/1"
// comes from Arg, and main looks the results up by these names.
void RegisterMapListBenchmarks() {
    for (const std::int64_t megabytes : kListMegabytes) {
        benchmark::RegisterBenchmark("LoadMapList", LoadMapList)
            ->Arg(megabytes)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ReadAndFindMarks", ReadAndFindMarks)
            ->Arg(megabytes)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
    }
}

void Make(benchmark::State& state) {
    // Called for its effects: it sets the current folder and chooses the game, neither of which
    // Make is passed as an argument.
    TheScene();
    NoBar bar;
    const std::optional<std::string> entry("kashyyyk");
    for (auto _ : state)
        installer::Make(entry, bar);
}
BENCHMARK(Make)->Unit(benchmark::kMillisecond);

// Copies the scene's template over its game file. Overwriting must be allowed, since from the
// second iteration on the target exists and copy_file would otherwise throw.
void PlainCopy(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state)
        fs::copy_file(scene.templateFile(), scene.gameFile(), fs::copy_options::overwrite_existing);
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

void PlainCopyAndFlush(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        fs::copy_file(scene.templateFile(), scene.gameFile(), fs::copy_options::overwrite_existing);
        Flush(scene.gameFile());
    }
}
BENCHMARK(PlainCopyAndFlush)->Unit(benchmark::kMillisecond);

// A player's home with Steam's usual links and two libraries of 60 games each, one copy of the
// game in each, below a folder as deep as a home's; made once for the whole run.
struct SteamScene {
    static constexpr int kGames = 60;
    // The links are made before the folder they point to, which a symbolic link allows; the first
    // Write below then creates it. The folder name "games disk" puts a space into one library's
    // path.
    SteamScene() {
        base = fs::temp_directory_path() / ("tamarvell-steam-bench-" + std::to_string(::getpid()));
        home = base / "home" / "player";
        const fs::path native = home / ".local" / "share" / "Steam";
        const fs::path disk = base / "media" / "player" / "games disk" / "SteamLibrary";
        fs::create_directories(home / ".steam");
        fs::create_directory_symlink(native, home / ".steam" / "steam");
        fs::create_directory_symlink(native, home / ".steam" / "root");
        // Lists the native library as well as the one on the other disk, so the native one is
        // reached twice: as a Steam root and as a listed library.
        Write(native / "config" / "libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + native.string() +
                  "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + disk.string() + "\"\n\t}\n}\n");
        for (const fs::path& library : {native, disk}) {
            const fs::path common = library / "steamapps" / "common";
            for (int i = 0; i < kGames; ++i) {
                const fs::path game = common / ("Game " + std::to_string(i));
                // These games have no GameData folder, so a search has to look into 60 folders per
                // library that yield nothing.
                Write(game / "game.exe", "");
                Write(game / "bin" / "engine.dll", "");
            }
            Write(common / "Star Wars Battlefront II" / "GameData" / "BattlefrontII.exe", "");
        }
    }
    ~SteamScene() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    fs::path base;
    fs::path home;
};

SteamScene& TheSteamScene() {
    static SteamScene scene;
    return scene;
}

// Resolves links, so that two routes to one folder give the same text. A path that cannot be
// resolved gives nullopt, which callers skip. With a null buffer realpath allocates the result,
// hence the free.
std::optional<std::string> Real(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string text = real;
    std::free(real);
    return text;
}

// The same copies as the finder, found with the fewest calls: no threads, no case to resolve.
std::vector<std::string> SteamGamesFoundPlainly(const std::string& home) {
    std::vector<std::string> found;
    // Three sets drop repeats at three levels, keyed by resolved path. In the scene, .steam/steam
    // and .steam/root both resolve to the first root and are skipped, and the last path does not
    // exist.
    std::set<std::string> roots;
    std::set<std::string> libraries;
    std::set<std::string> games;
    for (const char* below : {"/.local/share/Steam", "/.steam/steam", "/.steam/root",
                              "/.var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        const std::optional<std::string> root = Real(home + below);
        if (!root || !roots.insert(*root).second)
            continue;
        // A root is a library itself, so it goes first. In the scene this becomes native, native,
        // disk, and the second native is dropped below, leaving two folders to scan.
        std::vector<std::string> listed{*root};
        for (const char* list : {"/config/libraryfolders.vdf", "/steamapps/libraryfolders.vdf"}) {
            std::ifstream in(*root + list, std::ios::binary);
            // A list that cannot be opened reads as empty text. The extra parentheses keep the
            // line from being parsed as a function declaration.
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            for (std::string& library : installer::LibraryPathsOf(text))
                listed.push_back(std::move(library));
        }
        for (const std::string& path : listed) {
            const std::optional<std::string> library = Real(path);
            if (!library || !libraries.insert(*library).second)
                continue;
            const std::string common = *library + "/steamapps/common";
            std::vector<std::string> names;
            if (DIR* dir = ::opendir(common.c_str())) {
                while (const dirent* entry = ::readdir(dir)) {
                    // Takes the type from the directory entry, which spares a stat per name. The
                    // dot test drops "." and ".." along with hidden folders.
                    if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
                        names.emplace_back(entry->d_name);
                }
                ::closedir(dir);
            }
            // readdir promises no order, and the result is compared with the finder's element by
            // element.
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) {
                const std::string executable = common + "/" + name + "/GameData/BattlefrontII.exe";
                struct stat info;
                if (::stat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                    continue;
                // The folder is resolved only once its executable is known to exist, so the other
                // games cost one stat each.
                if (const std::optional<std::string> game = Real(common + "/" + name);
                    game && games.insert(*game).second)
                    found.push_back(executable);
            }
        }
    }
    return found;
}

void FindSteamGames(benchmark::State& state) {
    const std::string home = TheSteamScene().home.string();
    std::vector<std::string> found;
    for (const installer::TFoundCopy& copy : installer::FindSteamGames(home))
        found.push_back(copy.executable);
    // Checked before the timed loop: a ratio means something only if both searches find the same
    // two copies in the same order.
    if (found != SteamGamesFoundPlainly(home) || found.size() != 2)
        throw std::runtime_error("the Steam finder and its floor found different copies");
    for (auto _ : state)
        benchmark::DoNotOptimize(installer::FindSteamGames(home));
}
BENCHMARK(FindSteamGames)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void FloorSteamGames(benchmark::State& state) {
    const std::string home = TheSteamScene().home.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(SteamGamesFoundPlainly(home));
}
BENCHMARK(FloorSteamGames)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// A first Make, which keeps the game file before installing, on the game in folder: the
// scene's own (in the temporary folder), or one on each disk that TAMARVELL_BENCH_DISKS names
// (folders separated by ':', such as FAT, exFAT and NTFS images mounted by hand), against the
// scene's own as the floor.
void MakeKeeping(benchmark::State& state, const fs::path& folder) {
    // Must come before ChooseGame below: building the scene chooses its own game and would replace
    // the choice of this folder.
    TheScene();
    const fs::path level = folder / "data" / "_lvl_pc";
    Write(folder / "BattlefrontII.exe", "MZ");
    fs::create_directories(level);
    installer::ChooseGame((folder / "BattlefrontII.exe").string());
    NoBar bar;
    const std::optional<std::string> entry("kashyyyk");
    // On a new folder there is no mission.lvl yet. This untimed Make installs one, so that each
    // timed Make has a game file to keep.
    installer::Make(entry, bar);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the kept file from the previous round would still be there and the next
        // Make would not be a first one. The pause leaves the removal out of the time; a file that
        // is already absent is no error.
        fs::remove(level / "mission.lvl.before-tamarvell");
        state.ResumeTiming();
        installer::Make(entry, bar);
    }
    // The chosen game is state shared by the whole process, so it is set back for benchmarks that
    // run later.
    installer::ChooseGame((TheScene().root / "game" / "BattlefrontII.exe").string());
}

// Splits at colons: "/a:/b" gives "/a", then "/b". An unset variable gives no disks, a trailing
// colon adds nothing, and two colons in a row give an empty name.
std::vector<std::string> Disks() {
    std::vector<std::string> disks;
    const char* list = std::getenv("TAMARVELL_BENCH_DISKS");
    for (std::string rest = list ? list : ""; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        disks.push_back(rest.substr(0, colon));
        // The check for npos ends the loop: npos + 1 wraps to 0, so substr would return the whole
        // rest again.
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return disks;
}

void RegisterDiskBenchmarks() {
    benchmark::RegisterBenchmark(
        "MakeKeeping/scene",
        [](benchmark::State& state) { MakeKeeping(state, TheScene().root / "game"); })
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);
    // The lambda holds its own copy of disk, because the vector from Disks() is gone by the time
    // the benchmark runs.
    for (const std::string& disk : Disks())
        benchmark::RegisterBenchmark(
            ("MakeKeeping/" + disk).c_str(),
            [disk](benchmark::State& state) { MakeKeeping(state, fs::path(disk) / "game"); })
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
}

// Keeps each benchmark's time per iteration and its bytes per second so that main can print
// the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Leaves out aggregates such as mean and standard deviation. They carry the same run
            // name, and a small deviation would pass for the best time.
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The best of the repetitions: other work on the machine only ever slows a run.
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            // Given in the benchmark's own time unit, so the two sides of a ratio must be
            // registered with the same Unit. The name above omits the repetition count, giving for
            // example "LoadMapList/10".
            const double time = run.GetAdjustedRealTime();
            if (!seconds.count(name) || time < seconds[name])
                seconds[name] = time;
            // The counter exists only for benchmarks that set their bytes processed. The highest
            // rate is kept apart from the lowest time, so the two may come from different
            // repetitions.
            if (const auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                bytesPerSecond[name] = std::max(bytesPerSecond[name], it->second.value);
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> bytesPerSecond;
};

} // namespace

// Flags are parsed first, then the run-time benchmarks join those registered by macro before main.
// The ratios come last, from what the reporter gathered.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterMapListBenchmarks();
    RegisterDiskBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.seconds;
    for (const std::int64_t megabytes : kListMegabytes) {
        const std::string reader = "LoadMapList/" + std::to_string(megabytes);
        const std::string floor = "ReadAndFindMarks/" + std::to_string(megabytes);
        // A filter on the command line can leave benchmarks out, and indexing the map with an
        // absent name would insert 0 and divide by it. The ratio is of times, so 2.00 means the
        // reader takes twice as long; MB/s counts millions of bytes, unlike the list sizes.
        if (t.count(reader) && t.count(floor))
            std::printf("Map list %3lld MB: reader %6.0f MB/s, floor %6.0f MB/s, reader / floor "
                        "%.2f\n",
                        static_cast<long long>(megabytes), reporter.bytesPerSecond[reader] / 1e6,
                        reporter.bytesPerSecond[floor] / 1e6, t[reader] / t[floor]);
    }
    if (t.count("Make") && t.count("PlainCopy") && t.count("PlainCopyAndFlush")) {
        std::printf("Make / copy_file:             %.2f\n", t["Make"] / t["PlainCopy"]);
        std::printf("Make / (copy_file + fsync):   %.2f\n", t["Make"] / t["PlainCopyAndFlush"]);
    }
    if (t.count("FindSteamGames") && t.count("FloorSteamGames"))
        std::printf("Steam finder / floor:         %.2f\n",
                    t["FindSteamGames"] / t["FloorSteamGames"]);
    // Reads the variable again to rebuild the names used at registration.
    for (const std::string& disk : Disks()) {
        const std::string name = "MakeKeeping/" + disk;
        if (t.count(name) && t.count("MakeKeeping/scene"))
            std::printf("First Make on %s / in the temporary folder: %.2f\n", disk.c_str(),
                        t[name] / t["MakeKeeping/scene"]);
    }
    benchmark::Shutdown();
    return 0;
}
