/*
 * Checks how the bytes of a map list become entries and how file errors reach the caller. Most
 * tests write data/list.bft under the temporary root, load it through LoadMapList and compare what
 * the callback collected; one drives MapListReader directly, to choose where the input is divided.
 * The failure tests leave the file out or arm a fault before loading, then look at both the error
 * code and the entries delivered ahead of it.
 */
#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MapList.h"
#include "installer/platform/Faults.h"

#include <gtest/gtest.h>

namespace tamarvell::test {
namespace {

using Entries = std::vector<std::string>;
namespace faults = installer::platform::faults;

class MapList : public TempFolder {
  protected:
    void WriteList(const std::string& bytes) { WriteBytes(root / "data" / "list.bft", bytes); }

    Entries Load() {
        Entries entries;
        installer::LoadMapList([&](const std::string& entry) { entries.push_back(entry); });
        return entries;
    }

    // The code of the IoError that Load throws, with the entries it added before.
    int LoadFailing(Entries& entries) {
        // 0 stands for a load that did not throw, so no expected error code may be 0.
        int code = 0;
        ErrorOf(
            [&] {
                installer::LoadMapList([&](const std::string& entry) { entries.push_back(entry); });
            },
            &code);
        if (code == 0)
            ADD_FAILURE() << "no IoError";
        return code;
    }
};

TEST_F(MapList, EntriesEndAtEachHashWithoutLineBreaksAndAreCutTo30) {
    const struct {
        const char* name;
        // A std::string can hold a byte 0, but only if built with a length: the case with
        // "co\0rx#dag#" passes 10, as a plain literal would end after "co".
        std::string bytes;
        Entries entries;
    } cases[] = {
        {"empty file", "", {}},
        {"two entries", "cor#dag#", {"cor", "dag"}},
        {"one per line, CR LF", "cor#\r\ndag#\r\nkas#\r\n", {"cor", "dag", "kas"}},
        {"one per line, LF", "cor#\ndag#\n", {"cor", "dag"}},
        {"line breaks inside an entry", "co\r\nr#", {"cor"}},
        {"text after the last #", "cor#dag", {"cor"}},
        {"empty entries", "##cor##", {"", "", "cor", ""}},
        {"35 characters cut to 30", std::string(35, 'a') + "#", {std::string(30, 'a')}},
        {"line breaks do not count toward 30",
         std::string(29, 'a') + "\r\n" + "bc#",
         {std::string(29, 'a') + "b"}},
        {"control-Z ends the file", "cor#dag\x1a#kas#", {"cor"}},
        {"byte 0 ends an entry's text", std::string("co\0rx#dag#", 10), {"co", "dag"}},
        {"spaces stay", " mos eisley #", {" mos eisley "}},
        {"8-bit bytes stay", "caf\xe9#", {"caf\xe9"}},
    };
    for (const auto& c : cases) {
        WriteList(c.bytes);
        EXPECT_EQ(Load(), c.entries) << c.name;
    }
}

TEST_F(MapList, KeepsFileOrderForManyEntries) {
    std::string bytes;
    Entries expected;
    // Counting down makes the file's order differ from a sorted one, so sorting the entries would
    // fail here.
    for (int i = 300; i > 0; --i) {
        expected.push_back("map " + std::to_string(i));
        bytes += expected.back() + "#\r\n";
    }
    WriteList(bytes);
    EXPECT_EQ(Load(), expected);
}

TEST_F(MapList, EntriesAcrossTheReadersBlocksAreWhole) {
    // Entries of every length from 0 to 40 over 300 KB, so that many span two blocks.
    std::string bytes;
    Entries expected;
    for (int i = 0; bytes.size() < 300 * 1024; ++i) {
        // Length and letter repeat together only after 41 * 26 = 1066 entries, so a lost or
        // swapped entry shows up as a difference.
        const std::string text(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26));
        bytes += text;
        bytes += i % 3 ? "#\r\n" : "#";
        expected.push_back(text.substr(0, 30));
    }
    // Each of the 71680 hashes after control-Z would add an empty entry if reading went on, and
    // the run is longer than 64 KB so that it reaches past one block of that size.
    bytes += '\x1a';
    bytes.append(70 * 1024, '#');
    WriteList(bytes);
    EXPECT_EQ(Load(), expected);
}

TEST_F(MapList, TheReaderGivesTheSameEntriesWhateverThePieces) {
    using namespace std::string_literals;
    const std::string bytes =
        "cor#\r\ndag#x\0yz#"s + std::string(45, 'k') + "#a\rb\nc#" + "tail\x1a" + "kas#";
    const Entries whole = {"cor", "dag", "x", std::string(30, 'k'), "abc"};
    // A piece of n bytes puts a cut after byte n, so over the whole loop every position is cut
    // once, including inside CR LF, just before control-Z and within the 45 letters.
    for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
        Entries entries;
        installer::MapListReader reader(
            [&](const std::string& entry) { entries.push_back(entry); });
        bool more = true;
        // The loop keeps calling Read after it has returned false, so later pieces must also
        // return false and add nothing.
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            more = reader.Read(std::string_view(bytes).substr(at, piece));
        EXPECT_FALSE(more) << "control-Z ends the file, pieces of " << piece;
        // This comes before the entries are compared, so an entry "more" added after the end would
        // be caught below.
        EXPECT_FALSE(reader.Read("more#")) << piece;
        EXPECT_EQ(entries, whole) << "pieces of " << piece;
    }
}

TEST_F(MapList, MissingFileAndMissingFolderHaveTheirCodes) {
    Entries entries;
    EXPECT_EQ(LoadFailing(entries), 3) << "no data folder";
    // With the folder present and the file still absent, the code changes from 3 to 2.
    fs::create_directories(root / "data");
    EXPECT_EQ(LoadFailing(entries), 2) << "no list file";
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(installer::IoErrorText(2), "File not found");
    EXPECT_EQ(installer::IoErrorText(3), "Invalid filename");
}

TEST_F(MapList, AFailedReadKeepsTheEntriesBeforeIt) {
    std::string bytes;
    while (bytes.size() < 200 * 1024)
        bytes += "cor#";
    WriteList(bytes);
    // A read past the first block.
    faults::Arm({faults::Op::Read, "data/list.bft", false, 64 * 1024}, 5);
    Entries entries;
    EXPECT_EQ(LoadFailing(entries), 5);
    EXPECT_FALSE(entries.empty());
    // The file holds 204800 / 4 = 51200 entries. Only a count above zero and below that is
    // required, so the test does not depend on how many entries were complete when the read
    // failed.
    EXPECT_LT(entries.size(), bytes.size() / 4);
    EXPECT_EQ(entries.front(), "cor");
}

TEST_F(MapList, AFailedCloseIsReported) {
    WriteList("cor#");
    faults::Arm({faults::Op::Close, "data/list.bft"}, 101);
    Entries entries;
    // The entry has already been delivered when the close fails, so a caller can hold the full
    // list and still get the error.
    EXPECT_EQ(LoadFailing(entries), 101);
    EXPECT_EQ(entries, Entries{"cor"});
}

} // namespace
} // namespace tamarvell::test
