// The Steam finder's reading of a library list, on every system.

#include "installer/finding/SteamLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using installer::LibraryPathsOf;

// Steam's library list in its forms, broken and hostile: the complete paths it holds.
TEST(LibraryPathsOf, AreThoseTheListHoldsCompletely) {
    // The list is a std::string because some cases hold zero bytes; the paths are expected in the
    // list's order, and none means that nothing in it counts as a library.
    struct Case {
        const char* label;
        std::string vdf;
        std::vector<std::string> paths;
    };
    // A path counts as the value of a numbered key directly in the outer block, or as the first
    // "path" directly in a numbered block there. So "6060" inside "apps" lies too deep, and
    // "TimeNextStatsReport" is no number. A value without its closing quote is dropped, as
    // "/mnt/gam is, while those read before it stay. A path with a zero byte is dropped whole, not
    // shortened to "/a". Literals with zero bytes need the s suffix, or they would end at the
    // first one; the UTF-16 literal is split before the 1 because "\01" would be a single octal
    // escape.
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
    // Comparing whole vectors also checks the order and that no path is added.
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPathsOf(c.vdf), c.paths) << c.label;
}

} // namespace
