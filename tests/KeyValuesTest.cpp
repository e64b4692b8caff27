/*
 * Pins down what the key-value reader hands to its callback, and in which order. A helper turns
 * the items into short strings, so that one comparison covers kind, depth, key and value.
 * Well-formed, broken and huge texts go through the reader; a very long value also goes through
 * the function that picks the library paths.
 */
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

// A section's start and end both carry the depth outside it, and its values one more: a{k v} gives
// 0:a{, 1:k=v and 0:}.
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

// Known escapes are decoded, while \x keeps its backslash. A bracketed condition is dropped
// without being evaluated, unless quotes make it a key.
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
        // A std::string, because a C string would end at the byte 0 that one case holds.
        std::string text;
        std::vector<std::string> items;
    };
    // A bare value that runs into the end of the text is dropped like an unclosed quoted one, as
    // /mnt/gam may be half a path; a brace after it proves it whole. Stray closing braces leave
    // the depth at 0.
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
    // 200,000 starts, one value and 200,000 ends. The value lies deepest, at 200,000; the
    // innermost section starts at 199,999.
    EXPECT_EQ(items, 2 * depth + 1);
    EXPECT_EQ(deepest, depth);

    const std::string path = "/" + std::string(1'000'000, 'x');
    EXPECT_EQ(LibraryPathsOf("\"l\" { \"1\" \"" + path + "\" }"), std::vector<std::string>{path});
}

} // namespace
