/*
 * Answers given to a seam nest by block: the newest one is called, and once the object that Answer
 * returns is destroyed the one before takes over again.
 */
#include "ui/common/Seam.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using Hook = std::function<std::string(const std::string&)>;

TEST(Seam, AnAnswerStandsInWhileItLivesAndTheOneBeforeComesBack) {
    ui::TSeam<Hook> seam;
    EXPECT_FALSE(seam) << "a seam that no one answered stands in";
    {
        const auto outer = seam.Answer([](const std::string& asked) { return "outer " + asked; });
        ASSERT_TRUE(seam);
        EXPECT_EQ(seam("box"), "outer box");
        {
            const auto inner =
                seam.Answer([](const std::string& asked) { return "inner " + asked; });
            EXPECT_EQ(seam("box"), "inner box");
        }
        EXPECT_EQ(seam("box"), "outer box");
        {
            // An empty answer stands aside for the real box, within its block only.
            const auto real = seam.Answer(nullptr);
            EXPECT_FALSE(seam);
        }
        // Ending the empty answer has to bring back the outer one it covered, not leave the seam
        // unanswered.
        EXPECT_EQ(seam("box"), "outer box");
    }
    EXPECT_FALSE(seam) << "an answer outlived its block";
}

TEST(Seam, AnAnswerThatNoBoxUsedLeavesNothingBehind) {
    ui::TSeam<Hook> seam;
    int calls = 0;
    std::optional<ui::TSeam<Hook>::TAnswer> unused;
    // The optional builds the answer in place and lets reset end its life at a chosen point, so
    // the checks below run after it within the same block.
    unused.emplace(seam, [&](const std::string&) {
        ++calls;
        return std::string();
    });
    unused.reset();
    EXPECT_FALSE(seam);
    EXPECT_EQ(calls, 0);
}

} // namespace
