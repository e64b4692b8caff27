#include "installer/finding/KeyValues.h"
#include "installer/finding/SteamLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using installer::LibraryPathsOf;
using installer::TKeyValue;
using Kind = installer::TKeyValue::Kind;

std::vector<std::string> Items(std::string_view text) {
    std::vector<std::string> items;
    installer::ReadKeyValues(text, [&](const TKeyValue& item) {
        const std::string depth = std::to_string(item.depth) + ":";
        switch (item.kind) {
        case Kind::SectionStart:
            items.push_back(depth + item.key + "{");
            break;
        case Kind::SectionEnd:
            items.push_back(depth + "}");
            break;
        case Kind::Value:
            items.push_back(depth + item.key + "=" + item.value);
            break;
        }
    });
    return items;
}

TEST(KeyValues, ReadsSectionsValuesAndSteamsEscapes) {
    const std::string text = "\xEF\xBB\xBF// Steam's own comment\r\n"
                             "\"root\"\r\n{\r\n"
                             "\t\"quoted\"\t\"a \\\"b\\\" c:\\\\d\\ne\\tf\\x\"\r\n"
                             "\tbare word // a comment after it\r\n"
                             "\t\"cond\" \"linux only\" [$LINUX]\r\n"
                             "\t\"[$bracketed]\" \"is a key when quoted\"\r\n"
                             "\tinner{\"k\"\"v\"}\r\n"
                             "}\r\n";
    EXPECT_EQ(Items(text), (std::vector<std::string>{
                               "0:root{",
                               "1:quoted=a \"b\" c:\\d\ne\tf\\x",
                               "1:bare=word",
                               "1:cond=linux only",
                               "1:[$bracketed]=is a key when quoted",
                               "1:inner{",
                               "2:k=v",
                               "1:}",
                               "0:}",
                           }));
}

TEST(KeyValues, BrokenTextYieldsTheItemsBeforeTheBreakAndNothingCutShort) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"cut inside a quoted value", "\"a\" { \"k\" \"v\" \"path\" \"/mnt/gam", {"0:a{", "1:k=v"}},
        {"cut after a backslash", "\"k\" \"v\\", {}},
        {"cut inside a bare value", "\"a\" { \"k\" \"v\" \"path\" /mnt/gam", {"0:a{", "1:k=v"}},
        {"a bare value ended by a brace", "a{k v}", {"0:a{", "1:k=v", "0:}"}},
        {"cut after a key", "\"a\" { \"k\" \"v\" \"path\"", {"0:a{", "1:k=v"}},
        {"a brace that closes nothing", "} } \"k\" \"v\"", {"0:k=v"}},
        {"a key without value before a brace",
         "\"a\" { \"k\" } \"x\" \"y\"",
         {"0:a{", "0:}", "0:x=y"}},
        {"a section without a key", "{ \"k\" \"v\" }", {"0:{", "1:k=v", "0:}"}},
        {"byte 0 between tokens and inside one",
         "\"k\"\0\"v\"\"a\0b\" \"c\""s,
         {"0:k=v", "0:a\0b=c"s}},
        {"a comment to the end", "\"k\" // \"v\"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Items(c.text), c.items) << c.label;
}

TEST(KeyValues, DeepNestingAndLongTextsTakeNoStackAndNoTime) {
    const std::size_t depth = 200'000;
    const std::string deep = std::string(depth, '{') + "\"k\" \"v\"" + std::string(depth, '}');
    std::size_t items = 0;
    std::size_t deepest = 0;
    installer::ReadKeyValues(deep, [&](const TKeyValue& item) {
        ++items;
        deepest = std::max(deepest, item.depth);
    });
    EXPECT_EQ(items, 2 * depth + 1);
    EXPECT_EQ(deepest, depth);

    const std::string path = "/" + std::string(1'000'000, 'x');
    EXPECT_EQ(LibraryPathsOf("\"l\" { \"1\" \"" + path + "\" }"), std::vector<std::string>{path});
}

// Steam's library list in its forms, broken and hostile: the complete paths it holds.
TEST(LibraryPaths, AreThoseTheListHoldsCompletely) {
    struct Case {
        const char* label;
        std::string vdf;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {"new form",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/p/.local/share/Steam\"\n"
         "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"6060\"\t\t\"9137803561\"\n\t\t}\n\t}"
         "\n"
         "\t\"1\"\n\t{\n\t\t\"label\"\t\t\"SD card\"\n\t\t\"path\"\t\t\"/run/media/mmcblk0p1\"\n"
         "\t}\n}\n",
         {"/home/p/.local/share/Steam", "/run/media/mmcblk0p1"}},
        {"old form",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
         "\t\"ContentStatsID\"\t\t\"-42\"\n\t\"1\"\t\t\"/mnt/games/SteamLibrary\"\n"
         "\t\"2\"\t\t\"/run/media/deck/1234-ABCD\"\n}\n",
         {"/mnt/games/SteamLibrary", "/run/media/deck/1234-ABCD"}},
        {"both forms, a byte-order mark and CR LF",
         "\xEF\xBB\xBF\"libraryfolders\"\r\n{\r\n\"1\"\r\n{\r\n\"path\" \"/a\"\r\n}\r\n"
         "\"2\" \"/b\"\r\n}\r\n",
         {"/a", "/b"}},
        {"escapes",
         "\"l\"{\"1\"{\"path\" \"/my \\\"games\\\"\"} \"2\" \"C:\\\\Steam\"}",
         {"/my \"games\"", "C:\\Steam"}},
        {"key case and only the first path of a library",
         "\"l\"{\"1\"{\"PATH\" \"/first\" \"path\" \"/second\"}}",
         {"/first"}},
        {"paths outside a numbered library",
         "\"l\"{\"path\" \"/a\" \"x\"{\"path\" \"/b\"} \"1\"{\"sub\"{\"path\" \"/c\"}}} "
         "\"2\" \"/top level\"",
         {}},
        {"numbered values deeper down are not libraries",
         "\"l\"{\"1\"{\"path\" \"/lib\" \"apps\"{\"6060\" \"/not\" \"7\" \"/either\"}}}",
         {"/lib"}},
        {"truncated inside the second path",
         "\"l\"{\"1\"{\"path\" \"/complete\"}\"2\"{\"path\" \"/mnt/gam",
         {"/complete"}},
        {"truncated after the path, before its braces close",
         "\"l\"{\"1\"{\"path\" \"/kept\"",
         {"/kept"}},
        {"braces that do not match", "}}\"l\"{\"1\" \"/a\"}}}\"l\"{\"2\" \"/b\"", {"/a", "/b"}},
        {"byte 0 inside a path", "\"l\"{\"1\" \"/a\0/b\" \"2\" \"/c\"}"s, {"/c"}},
        {"paths with .. and relative ones are the finder's to judge",
         "\"l\"{\"1\" \"/mnt/../etc\" \"2\" \"relative\" \"3\" \"\"}",
         {"/mnt/../etc", "relative", ""}},
        {"not a library list at all", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, {}},
        {"UTF-16",
         "\xFF\xFE\"\0l\0\"\0{\0\"\0"
         "1\0\"\0 \0\"\0/\0a\0\"\0}\0"s,
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPathsOf(c.vdf), c.paths) << c.label;
}

} // namespace
