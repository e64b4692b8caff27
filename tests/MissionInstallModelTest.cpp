// Make and Restore in long random sequences against a small model of what they promise: the
// game's file always whole, the game's own file kept from the first replacement on, a refusal
// only where one is due and changing nothing, and nothing left in the level folder. Between them
// the player moves files, the game rewrites its own, the map pack changes, a run is killed, and
// (on POSIX) a second Tamarvell works at the same moment.
//
// Seeded and reproducible: TAMARVELL_MODEL_SEED chooses the first sequence's seed (printed on a
// failure), TAMARVELL_MODEL_SEQUENCES how many run.

#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/InstallRecord.h"
#include "installer/MissionInstall.h"
#include "installer/MissionRecord.h"
#include "installer/State.h"
#include "installer/platform/Faults.h"
#include "installer/platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include "FuseDisk.h"

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tamarvell::test {
namespace {

using installer::MissionPatchOffset;
namespace faults = installer::platform::faults;

constexpr std::size_t kRecordEnd = MissionPatchOffset + 26;

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : otherwise;
}

// What the model knows of a file: whether it is there, its bytes, and whether Tamarvell put it
// there as what it is (installed at the game's name, kept at the kept name).
struct TModelFile {
    enum Kind { None, File, Folder } kind = None;
    std::string bytes;
    bool byTamarvell = false;
};

// The same on disk.
bool Same(const TModelFile& a, const TModelFile& b) {
    return a.kind == b.kind && a.bytes == b.bytes;
}

// One step's outcome as seen on disk.
enum class TOutcome { Done, Refused };

class InstallModel : public HomeAndGame {
  protected:
    void Run(const fs::path& exe, std::uint64_t sequences);

  private:
    // The files of one sequence.
    struct TWorld {
        TModelFile game, kept;
        std::string templateBytes, defaultBytes; // the pack; no default copy: nullopt
        bool defaultCopy = true;
        bool known = false; // the record knows the game
    };

    enum class Shape { Start, Later, Pack };

    void Sequence(std::mt19937_64& random, const fs::path& exe);
    std::string Bytes(std::mt19937_64& random, Shape shape);
    TModelFile Seen(const fs::path& path) const;
    void Put(const fs::path& path, const TModelFile& file);
    // What Make (map) or Restore (no map) does to world, by the model: nullopt where it refuses.
    std::optional<TWorld> Expected(const TWorld& world, const char* map) const;
    bool Operate(const char* map);
    void Check(const TWorld& world, const char* what);

    fs::path level_, game_, kept_;
    std::string history_; // the sequence's steps so far, for its failure
    unsigned fillers_ = 100;
};

std::string InstallModel::Bytes(std::mt19937_64& random, Shape shape) {
    // The lengths players have: empty, one byte, a game file shorter than the record's place, the
    // template's own, the record's end exactly, several MiB. What the game or the player writes
    // later is never one Tamarvell has seen: two empty files are the same file.
    static const std::size_t start[] = {0, 1, 900'000, 1'300'000, 3u << 20};
    static const std::size_t later[] = {900'000, 1'300'000, 3u << 20};
    static const std::size_t pack[] = {kRecordEnd, 1'300'000, 1'300'000, 3u << 20, 900'000};
    const std::size_t size = shape == Shape::Pack    ? pack[random() % 5]
                             : shape == Shape::Start ? start[random() % 5]
                                                     : later[random() % 3];
    ++fillers_;
    return size == 1 ? std::string(1, static_cast<char>(fillers_)) : Filler(size, fillers_);
}

TModelFile InstallModel::Seen(const fs::path& path) const {
    if (fs::is_directory(path))
        return {TModelFile::Folder, "", false};
    if (!fs::exists(path))
        return {};
    return {TModelFile::File, ReadBytes(path), false};
}

void InstallModel::Put(const fs::path& path, const TModelFile& file) {
    fs::remove_all(path);
    if (file.kind == TModelFile::Folder)
        fs::create_directory(path);
    else if (file.kind == TModelFile::File)
        WriteBytes(path, file.bytes);
}

std::optional<InstallModel::TWorld> InstallModel::Expected(const TWorld& world,
                                                           const char* map) const {
    TWorld next = world;
    const bool keptFile = world.kept.kind == TModelFile::File;
    // Before the record, a file with something in it at the kept name is the kept original,
    // and the game file beside it Tamarvell's.
    const bool keptOurs =
        keptFile && (world.known ? world.kept.byTamarvell : !world.kept.bytes.empty());
    const bool gameOurs =
        world.game.kind == TModelFile::None || (world.known ? world.game.byTamarvell : keptOurs);
    if (!gameOurs && world.kept.kind != TModelFile::None && !keptOurs)
        return std::nullopt;
    if (map && world.templateBytes.size() < kRecordEnd)
        return std::nullopt;
    if (!map && world.defaultCopy && world.defaultBytes.empty())
        return std::nullopt;
    if (!map && !world.defaultCopy && !keptOurs)
        return std::nullopt;
    if (keptOurs)
        next.kept.byTamarvell = true;
    if (!gameOurs)
        next.kept = {TModelFile::File, world.game.bytes, true};
    if (map) {
        const auto record = installer::RecordForEntry(map);
        std::string patched = world.templateBytes;
        patched.replace(MissionPatchOffset, 26,
                        std::string(record->bytes.begin(), record->bytes.end()));
        next.templateBytes = patched;
        next.game = {TModelFile::File, patched, true};
    } else if (world.defaultCopy) {
        next.game = {TModelFile::File, world.defaultBytes, true};
    } else {
        // The game's own file back: the game's again.
        next.game = {TModelFile::File, next.kept.bytes, false};
    }
    next.known = true;
    return next;
}

bool InstallModel::Operate(const char* map) {
    RecordingBar bar;
    return ErrorOf([&] { map ? installer::Make(std::string(map), bar) : installer::Restore(bar); })
        .empty();
}

void InstallModel::Check(const TWorld& world, const char* what) {
    SCOPED_TRACE(what);
    // Each file read once; unlike bytes are told by their lengths, not printed.
    const TModelFile game = Seen(game_);
    EXPECT_EQ(game.kind, world.game.kind) << "the game file";
    EXPECT_TRUE(game.bytes == world.game.bytes)
        << "the game file's bytes: " << game.bytes.size() << " there, " << world.game.bytes.size()
        << " expected";
    const TModelFile kept = Seen(kept_);
    EXPECT_EQ(kept.kind, world.kept.kind) << "the kept name";
    EXPECT_TRUE(kept.bytes == world.kept.bytes)
        << "the kept name's bytes: " << kept.bytes.size() << " there, " << world.kept.bytes.size()
        << " expected";
    std::vector<std::string> names{"mission.lvl"};
    if (world.game.kind == TModelFile::None)
        names.clear();
    if (world.kept.kind != TModelFile::None)
        names.push_back("mission.lvl.before-tamarvell");
    EXPECT_EQ(Listing(level_), names) << "the level folder";
    EXPECT_TRUE(ReadBytes(templateFile()) == world.templateBytes) << "the template";
}

void InstallModel::Sequence(std::mt19937_64& random, const fs::path& exe) {
    level_ = exe.parent_path() / "data" / "_lvl_pc";
    game_ = level_ / "mission.lvl";
    kept_ = level_ / "mission.lvl.before-tamarvell";
    fs::remove_all(level_);
    fs::create_directories(level_);
    fs::remove(recordFile());
    history_.clear();

    TWorld world;
    world.templateBytes = Bytes(random, Shape::Pack);
    world.defaultBytes = Bytes(random, Shape::Start);
    world.game = {TModelFile::File, Bytes(random, Shape::Start), false};
    // Now and then a game of today's release: a kept file and no record.
    if (random() % 4 == 0)
        world.kept = {TModelFile::File, Bytes(random, Shape::Start), false};
    WriteBytes(templateFile(), world.templateBytes);
    WriteBytes(defaultFile(), world.defaultBytes);
    Put(game_, world.game);
    Put(kept_, world.kept);
    installer::ActivationReset();
    installer::ChooseGame(exe.string());
    history_ = "\n  start (game " + std::to_string(world.game.bytes.size()) + ", kept " +
               std::to_string(world.kept.bytes.size()) + (world.kept.kind ? ", no record)" : ")");

    static const char* const maps[] = {"kashyyyk", "coruscant", "mos eisley", "geonosis"};
    for (int step = 0; step < 12 && !HasFailure(); ++step) {
        const unsigned what = static_cast<unsigned>(random() % 20);
        const char* map = what % 2 ? maps[random() % 4] : nullptr;
        std::string name = map ? std::string("Make ") + map : "Restore";
        if (what < 10) {
            const std::optional<TWorld> expected = Expected(world, map);
            EXPECT_EQ(Operate(map), expected.has_value()) << name;
            if (expected)
                world = *expected;
            Check(world, name.c_str());
        } else if (what < 13) {
            // Killed at a moment of its own: the game file old or new, the kept name as it was
            // or with the game's own file, the record knowing what is there.
            const std::uint64_t at = 1 + random() % 60;
            name = "killed " + name + " at call " + std::to_string(at);
            const TWorld before = world;
#ifdef _WIN32
            faults::InterruptAt(at, 1117);
            Operate(map);
            faults::InterruptAt(0, 0);
#else
            const pid_t child = ::fork();
            if (child == 0) {
                faults::InterruptAt(at, 0, [] { ::_exit(77); });
                Operate(map);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
#endif
            // The next choice of the game puts back what the kill left.
            installer::ChooseGame(exe.string());
            const std::optional<TWorld> done = Expected(before, map);
            const TModelFile game = Seen(game_);
            const TModelFile kept = Seen(kept_);
            EXPECT_TRUE(game.bytes == before.game.bytes || (done && game.bytes == done->game.bytes))
                << name << ": the game file is neither the old nor the new one";
            EXPECT_EQ(game.kind, before.game.kind == TModelFile::None && done ? done->game.kind
                                                                              : before.game.kind)
                << name;
            EXPECT_TRUE(Same(kept, before.kept) ||
                        (done && kept.kind == TModelFile::File && kept.bytes == done->kept.bytes))
                << name << ": the kept name holds what was never there";
            if (done && Same(game, done->game) && Same(kept, done->kept))
                world = *done;
            else if (done && Same(kept, done->kept))
                world.kept = done->kept;
            world.templateBytes = ReadBytes(templateFile());
            world.known =
                installer::Knows(installer::ReadRecord(installer::RecordFile()),
                                 installer::platform::GamePath(installer::GameMissionFile()));
            // A record begun before the kill counts the files as they counted without it.
            if (world.known && !before.known && Same(game, before.game) &&
                Same(kept, before.kept)) {
                world.kept.byTamarvell = world.kept.kind == TModelFile::File && !kept.bytes.empty();
                world.game.byTamarvell = world.kept.byTamarvell;
            }
            // Nothing of the kill is left once the game was chosen again.
            std::vector<std::string> names;
            for (const std::string& entry : Listing(level_))
                if (entry != "mission.lvl" && entry != "mission.lvl.before-tamarvell")
                    names.push_back(entry);
            EXPECT_EQ(names, std::vector<std::string>{}) << name;
        } else if (what == 13) {
            name = "the player moves the kept file away";
            fs::remove_all(kept_);
            world.kept = {};
        } else if (what == 14 && world.kept.kind == TModelFile::None) {
            name = "the player puts something at the kept name";
            world.kept = random() % 3 == 0
                             ? TModelFile{TModelFile::Folder, "", false}
                             : TModelFile{TModelFile::File, Bytes(random, Shape::Later), false};
            Put(kept_, world.kept);
        } else if (what == 15) {
            name = "the game rewrites its own file";
            world.game = {TModelFile::File, Bytes(random, Shape::Later), false};
            Put(game_, world.game);
        } else if (what == 16) {
            name = "another map pack";
            world.templateBytes = Bytes(random, Shape::Pack);
            world.defaultBytes = Bytes(random, Shape::Start);
            world.defaultCopy = random() % 4 != 0;
            WriteBytes(templateFile(), world.templateBytes);
            fs::remove(defaultFile());
            if (world.defaultCopy)
                WriteBytes(defaultFile(), world.defaultBytes);
#ifndef _WIN32
        } else if (what >= 17) {
            // A second Tamarvell from the same folder at the same moment: each ends as if it ran
            // alone, one after the other.
            const char* other = random() % 2 ? maps[random() % 4] : nullptr;
            name = "two at once: " + name + " and " + (other ? other : "Restore");
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                char byte = 0;
                if (::read(go[0], &byte, 1) != 1)
                    ::_exit(2);
                ::_exit(Operate(other) ? 0 : 1);
            }
            ASSERT_EQ(::write(go[1], "g", 1), 1);
            const bool mine = Operate(map);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ::close(go[0]);
            ::close(go[1]);
            const bool theirs = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Either order: the one whose result is on disk came last. Two Makes patch the
            // template and install in two steps each, so its record may be the other one's.
            std::vector<std::string> templates;
            for (const auto& [first, second] : {std::pair(map, other), std::pair(other, map)}) {
                const std::optional<TWorld> one = Expected(world, first);
                const std::optional<TWorld> two = Expected(one ? *one : world, second);
                templates.push_back(two   ? two->templateBytes
                                    : one ? one->templateBytes
                                          : world.templateBytes);
            }
            const std::string templateNow = ReadBytes(templateFile());
            EXPECT_TRUE(templateNow == templates[0] || templateNow == templates[1]) << name;
            const TModelFile game = Seen(game_);
            const TModelFile kept = Seen(kept_);
            bool matched = false;
            for (const auto& [first, second] : {std::pair(map, other), std::pair(other, map)}) {
                const std::optional<TWorld> one = Expected(world, first);
                const TWorld middle = one ? *one : world;
                const std::optional<TWorld> two = Expected(middle, second);
                const TWorld end = two ? *two : middle;
                const bool firstOk = first == map ? mine : theirs;
                const bool secondOk = first == map ? theirs : mine;
                if (game.bytes == end.game.bytes && kept.bytes == end.kept.bytes &&
                    firstOk == one.has_value() && secondOk == two.has_value()) {
                    world = end;
                    matched = true;
                    break;
                }
            }
            EXPECT_TRUE(matched) << name << ": no order of the two explains what is on disk: "
                                 << (mine ? "mine done, " : "mine refused, ")
                                 << (theirs ? "theirs done; " : "theirs refused; ") << "game "
                                 << game.bytes.size() << " bytes, kept " << kept.bytes.size()
                                 << " bytes";
            world.templateBytes = ReadBytes(templateFile());
#endif
        } else {
            continue;
        }
        history_ += "\n  " + name + " (game " + std::to_string(world.game.bytes.size()) +
                    ", kept " + std::to_string(world.kept.bytes.size()) + ")";
        SCOPED_TRACE("step " + std::to_string(step) + " of:" + history_);
        Check(world, name.c_str());
    }
}

void InstallModel::Run(const fs::path& exe, std::uint64_t sequences) {
    const std::uint64_t first = FromEnvironment("TAMARVELL_MODEL_SEED", std::random_device{}());
    WriteBytes(exe, "MZ stand-in");
    for (std::uint64_t n = 0; n < sequences && !HasFailure(); ++n) {
        const std::uint64_t seed = first + n;
        SCOPED_TRACE("sequence of seed " + std::to_string(seed) + " (TAMARVELL_MODEL_SEED=" +
                     std::to_string(seed) + " TAMARVELL_MODEL_SEQUENCES=1 repeats it)");
        std::mt19937_64 random(seed);
        Sequence(random, exe);
    }
    RecordProperty("firstSeed", std::to_string(first));
    RecordProperty("sequences", std::to_string(sequences));
}

// Fewer under Wine, which runs each file call several times slower.
#ifdef _WIN32
constexpr std::uint64_t kSequences = 100;
#else
constexpr std::uint64_t kSequences = 200;
#endif

TEST_F(InstallModel, MakeAndRestoreKeepTheirPromisesOverLongSequences) {
    Run(root / "game" / "BattlefrontII.exe",
        FromEnvironment("TAMARVELL_MODEL_SEQUENCES", kSequences));
}

#ifndef _WIN32
TEST_F(InstallModel, MakeAndRestoreKeepTheirPromisesOnAFatDiskToo) {
    TAMARVELL_NEEDS_FUSE();
    FuseDisk fuse(root / "disk", FuseSystem::Fat, 256);
    ASSERT_TRUE(fuse.mounted()) << fuse.failure();
    Run(root / "disk" / "BattlefrontII.exe", FromEnvironment("TAMARVELL_MODEL_SEQUENCES", 200) / 4);
}
#endif

} // namespace
} // namespace tamarvell::test
