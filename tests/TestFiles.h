#pragma once

// Real files for tests: a fresh folder per test, whole-file reads and writes that fail loudly,
// filler bytes, and what a failure says.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tamarvell::test {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path);
// Creates the folders on the way.
void WriteBytes(const fs::path& path, const std::string& bytes);
// Deterministic bytes of the given size, different for each seed.
std::string Filler(std::size_t size, unsigned seed);
// The names in folder, sorted, to show that nothing was left behind.
std::vector<std::string> Listing(const fs::path& folder);

// What run threw, as the error box would show it, and an I/O error's code in *code; empty when
// nothing was thrown.
std::string ErrorOf(const std::function<void()>& run, int* code = nullptr);

#ifndef _WIN32
// Mounts: CI runs as root and runs every test; a developer's run as themselves skips the tests
// that mount, each saying why (TAMARVELL_NEEDS_ROOT, TAMARVELL_NEEDS_FUSE).
bool RunAsRoot();
// A FUSE disk: root, or a user who may open /dev/fuse (Debian's default: fusermount3 mounts).
bool FuseMountsAllowed();
#endif

// A fresh folder per test, named after it; removed afterwards with whatever was made read-only
// in it.
class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    fs::path root;
};

} // namespace tamarvell::test

// In a test body or SetUp: skips the test, with why, where the run cannot mount.
#define TAMARVELL_NEEDS_ROOT(what)                                                                 \
    do {                                                                                           \
        if (!::tamarvell::test::RunAsRoot())                                                       \
            GTEST_SKIP() << what << " needs root, which CI has";                                   \
    } while (false)
#define TAMARVELL_NEEDS_FUSE()                                                                     \
    do {                                                                                           \
        if (!::tamarvell::test::FuseMountsAllowed())                                               \
            GTEST_SKIP() << "a FUSE disk needs root or a /dev/fuse that this user may open";       \
    } while (false)
