/*
 * Checks RecordForEntry, which turns an entry's text into a byte record: level path, six fixed
 * bytes, mission name. One test pins a record byte for byte and a table covers eight entries. The
 * last two tests fix the lookup rule, a case-sensitive match on the first three characters with an
 * empty result for other text.
 */
#include "installer/MissionRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using installer::RecordForEntry;

std::string Text(const installer::TMissionRecord& record) {
    return {record.bytes.begin(), record.bytes.end()};
}

// Twelve bytes of cor\cor1.lvl, the six fixed ones and eight of cor1_ctf make 26.
TEST(MissionRecord, CorIsTheDocumentedBytes) {
    const std::uint8_t expected[26] = {0x63, 0x6F, 0x72, 0x5C, 0x63, 0x6F, 0x72, 0x31, 0x2E,
                                       0x6C, 0x76, 0x6C, 0x00, 0x04, 0x09, 0x00, 0x00, 0x00,
                                       0x63, 0x6F, 0x72, 0x31, 0x5F, 0x63, 0x74, 0x66};
    const auto record = RecordForEntry("cor");
    ASSERT_TRUE(record);
    EXPECT_TRUE(std::equal(record->bytes.begin(), record->bytes.end(), expected));
}

TEST(MissionRecord, EveryRowIsLevelPathFixedBytesMission) {
    // The length is passed because the literal starts with a zero byte, where a plain C string
    // would end.
    const std::string fixed("\x00\x04\x09\x00\x00\x00", 6);
    const struct {
        const char* entry;
        const char* level;
        const char* mission;
    } cases[] = {
        {"coruscant", "cor\\cor1.lvl", "cor1_ctf"}, {"dagobah", "dag\\dag1.lvl", "dag1_ctf"},
        {"geonosis", "GEO\\geo1.lvl", "geo1_ctf"},  {"jabba", "TAT\\tat3.lvl", "tat3_con"},
        {"kashyyyk", "KAS\\kas2.lvl", "kas2_tdm"},  {"mos eisley", "TAT\\tat2.lvl", "tat2_tdm"},
        {"mustafar", "mus\\mus1.lvl", "MUS1_CTF"},  {"myg", "myg\\myg1.lvl", "myg1_ctf"},
    };
    for (const auto& c : cases) {
        const auto record = RecordForEntry(c.entry);
        ASSERT_TRUE(record) << c.entry;
        EXPECT_EQ(Text(*record), std::string(c.level) + fixed + c.mission) << c.entry;
    }
}

TEST(MissionRecord, OnlyTheFirstThreeCharactersCount) {
    EXPECT_EQ(RecordForEntry("cor"), RecordForEntry("coruscant"));
    EXPECT_EQ(RecordForEntry("corX"), RecordForEntry("cor"));
}

TEST(MissionRecord, NoRecordForOtherEntries) {
    // "tat" finds nothing although two records hold a TAT path; their keys are "jab" and "mos".
    for (const char* entry : {"", "c", "co", "Cor", " cor", "\r\ncor", "xyz", "COR", "tat"})
        EXPECT_FALSE(RecordForEntry(entry)) << '"' << entry << '"';
}

} // namespace
