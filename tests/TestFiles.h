#pragma once

// Real files for tests: whole-file reads and writes that fail loudly, and filler bytes.

#include <filesystem>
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

} // namespace tamarvell::test
