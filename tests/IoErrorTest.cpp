/*
 * Checks that a code gives the same text through the lookup and through an error's what(), and
 * that the error returns the code unchanged. Codes with no text of their own, such as 32 and 0,
 * give "I/O error " and the number.
 */
#include "installer/IoError.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(IoError, EachKnownCodeHasItsTextAndAnyOtherIsIoErrorAndItsNumber) {
    const std::pair<int, const char*> cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {0, "I/O error 0"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(installer::IoErrorText(code), text);
        EXPECT_STREQ(installer::IoError(code).what(), text);
        EXPECT_EQ(installer::IoError(code).code(), code);
    }
}

} // namespace
