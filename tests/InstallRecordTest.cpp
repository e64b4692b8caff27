#include "TempFolder.h"

#include "installer/InstallRecord.h"

#include <gtest/gtest.h>

namespace tamarvell::test {
namespace {

using installer::TInstallRecord;
using installer::TRecordEntry;
using installer::TRecordRole;
using installer::platform::Summary;

Summary Of(const std::string& bytes) {
    installer::platform::THasher hasher;
    hasher.Add(bytes.data(), bytes.size());
    return hasher.Done();
}

// The hash is fixed, so that a list outlives the build that wrote it; it is the same however a
// file is read in pieces, and tells apart files that differ in one bit or only in length.
TEST(InstallRecord, SummariesAreTheSameInAnyPiecesAndTellFilesApart) {
    // As a few lines of Python work them out from the definition in Copies.h.
    EXPECT_EQ(Of("").hash, 0xf8bb92c91b3f5cc0u);
    EXPECT_EQ(Of("foobar").hash, 0xc30151f23960c8cau);
    EXPECT_EQ(Of("Tamarvell mission").hash, 0xd6c6761d33ef2481u);
    EXPECT_EQ(Of("foobar").size, 6u);
    const std::string bytes = Filler(1'000'003, 3);
    const Summary whole = Of(bytes);
    for (const std::size_t piece : {1u, 3u, 7u, 8u, 9u, 4096u, 262'144u}) {
        SCOPED_TRACE(piece);
        installer::platform::THasher hasher;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            hasher.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(hasher.Done(), whole);
    }
    std::string flipped = bytes;
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
        flipped[at] = static_cast<char>(flipped[at] ^ 0x80);
        EXPECT_NE(Of(flipped).hash, whole.hash) << at;
        flipped[at] = bytes[at];
    }
    // Zeros that only make a file longer change its hash too.
    EXPECT_NE(Of(std::string(8, '\0')).hash, Of(std::string(16, '\0')).hash);
    EXPECT_NE(Of("").hash, Of(std::string(1, '\0')).hash);
}

// Every path a player's folders can spell comes back as it went in: spaces, '%', line ends,
// a leading dash, text that is not ASCII.
TEST(InstallRecord, ItsTextGivesBackEveryEntryWhateverThePathHolds) {
    TInstallRecord record;
    const std::vector<std::string> paths = {
        "/home/p/Games/GameData/data/_lvl_pc/mission.lvl",
        "C:\\Program Files (x86)\\GOG Galaxy\\Games\\SWBF2\\GameData\\data\\_lvl_pc\\mission.lvl",
        "/media/100% games/two  spaces /mission.lvl",
        "/home/p/line\nbreak/and\rreturn/%0A/mission.lvl",
        "-rf /\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b/\xf0\x9f\x8e\xae/mission.lvl",
    };
    std::uint64_t n = 0;
    for (const std::string& path : paths) {
        record.entries.push_back({TRecordRole::Installed, path, {n * 1000, ~n}});
        record.entries.push_back({TRecordRole::Kept, path, {0, n}});
        ++n;
    }
    const std::string text = installer::RecordText(record);
    EXPECT_EQ(text.rfind("# ", 0), 0u) << "it says what it is";
    EXPECT_EQ(installer::ParseRecord(text).entries, record.entries);
    // A record written on Windows and read with its line ends.
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(installer::ParseRecord(crlf).entries, record.entries);
}

// A line that is not an entry (a player's edit, a line cut short by an editor) is left out; the
// lines around it are read.
TEST(InstallRecord, LinesThatAreNotEntriesAreLeftOut) {
    const std::string good = "kept 12 0123456789abcdef /g/mission.lvl";
    const std::vector<std::string> bad = {
        "",
        "installed",
        "installed 12 0123456789abcdef",
        "installed 12 0123456789abcdef ",
        "installed 12 0123456789abcde /g/mission.lvl",
        "installed 12 0123456789abcdefa /g/mission.lvl",
        "installed 12 0123456789abcdeg /g/mission.lvl",
        "installed -12 0123456789abcdef /g/mission.lvl",
        "installed 12x 0123456789abcdef /g/mission.lvl",
        "installed 99999999999999999999 0123456789abcdef /g/mission.lvl",
        "moved 12 0123456789abcdef /g/mission.lvl",
        "Kept 12 0123456789abcdef /g/mission.lvl",
        "kept 12 0123456789abcdef /g/%zzmission.lvl",
        "kept 12 0123456789abcdef /g/mission.lvl%0",
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        const TInstallRecord record = installer::ParseRecord(good + "\n" + line + "\n" + good);
        ASSERT_EQ(record.entries.size(), 2u);
        EXPECT_EQ(record.entries[0].gameFile, "/g/mission.lvl");
        EXPECT_EQ(record.entries[1].summary.hash, 0x0123456789abcdefu);
    }
}

// Each game keeps its latest few of each role, the latest first, each once; other games and the
// other role are untouched.
TEST(InstallRecord, NotingPutsTheLatestFirstOnceAndForgetsOnlyTheOldestOfItsKind) {
    TInstallRecord record;
    installer::Note(record, TRecordRole::Kept, "/b", {1, 1});
    for (std::uint64_t n = 0; n < installer::kRecordDepth + 3; ++n)
        installer::Note(record, TRecordRole::Installed, "/a", {n, n});
    installer::Note(record, TRecordRole::Installed, "/b", {7, 7});
    installer::Note(record, TRecordRole::Installed, "/a", {5, 5});
    std::vector<std::uint64_t> a;
    for (const TRecordEntry& entry : record.entries)
        if (entry.gameFile == "/a")
            a.push_back(entry.summary.size);
    EXPECT_EQ(a, (std::vector<std::uint64_t>{5, 10, 9, 8, 7, 6, 4, 3}));
    EXPECT_TRUE(installer::Holds(record, TRecordRole::Kept, "/b", {1, 1}));
    EXPECT_TRUE(installer::Holds(record, TRecordRole::Installed, "/b", {7, 7}));
    EXPECT_FALSE(installer::Holds(record, TRecordRole::Kept, "/b", {7, 7}));
    EXPECT_FALSE(installer::Holds(record, TRecordRole::Installed, "/a", {2, 2}));
    EXPECT_TRUE(installer::Knows(record, "/b"));
    EXPECT_FALSE(installer::Knows(record, "/c"));
}

class InstallRecordFile : public TempFolder {};

TEST_F(InstallRecordFile, IsWrittenWholeAndReadBackAndNoneIsEmpty) {
    const std::string file = (root / "data" / "installed-and-kept.txt").string();
    EXPECT_TRUE(installer::ReadRecord(file).entries.empty());
    EXPECT_TRUE(
        installer::ReadRecord((root / "none" / "installed-and-kept.txt").string()).entries.empty());
    TInstallRecord record;
    installer::Note(record, TRecordRole::Kept, "/g", {900'000, 42});
    fs::create_directories(root / "data");
    installer::WriteRecord(file, record);
    EXPECT_EQ(installer::ReadRecord(file).entries, record.entries);
    EXPECT_EQ(Listing(root / "data"), std::vector<std::string>{"installed-and-kept.txt"});
    // A folder in its place is no record to go by: that is told.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_NE(ErrorOf([&] { installer::ReadRecord(file); }), "");
}

} // namespace
} // namespace tamarvell::test
