/*
 * Reads and writes whole files with failures thrown as exceptions, makes repeatable filler, lists
 * folders, turns an exception into its text and gives each test a folder under the system's
 * temporary directory. The fixture creates that folder in set-up; tear-down first widens
 * permissions from the top down and then deletes the tree, leaving errors unreported.
 */
#include "TestFiles.h"

#include "installer/IoError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tamarvell::test {

std::string ReadBytes(const fs::path& path) {
    // In blocks, not by the byte: the tests also run under valgrind; into room for the whole
    // file, where its length can be told, since the model test reads MiBs after every step.
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    // A failure here only costs the reservation; the read below decides whether the file is
    // readable.
    std::error_code unknown;
    if (const std::uintmax_t size = fs::file_size(path, unknown); !unknown)
        bytes.reserve(static_cast<std::size_t>(size));
    char block[64 * 1024];
    // The last, short block fails the read but still has a count: 70,000 bytes arrive as 65,536
    // and then 4,464.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    // A file that did not open has failed without reaching its end, so it throws here instead of
    // passing as empty.
    if (!in.eof() || in.bad())
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the check below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string Filler(std::size_t size, unsigned seed) {
    // Eight bytes per draw, so that a megabyte costs little even under valgrind.
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; at += 8) {
        const std::uint64_t draw = random();
        // The last draw is cut to fit: a size of 10 takes 8 bytes, then 2.
        std::memcpy(bytes.data() + at, &draw, std::min<std::size_t>(8, size - at));
    }
    return bytes;
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ErrorOf(const std::function<void()>& run, int* code) {
    // An exception with an empty text looks the same as no exception. *code is written only for an
    // IoError.
    try {
        run();
    } catch (const installer::IoError& error) {
        if (code)
            *code = error.code();
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

void ScratchFolder::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised tests have slashes in their names, which would make nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    root = fs::temp_directory_path() /
           ("tamarvell-" + name + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
}

void ScratchFolder::TearDown() {
    // Read-only entries (and, on Windows, read-only files) would keep the folder alive.
    std::error_code ignored;
    fs::permissions(root, fs::perms::all, ignored);
    // Each entry is opened up before increment descends into it.
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

#ifndef _WIN32
bool RunAsRoot() {
    return ::geteuid() == 0;
}

bool FuseMountsAllowed() {
    return RunAsRoot() || ::access("/dev/fuse", R_OK | W_OK) == 0;
}
#endif

} // namespace tamarvell::test
