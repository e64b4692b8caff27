#pragma once

// Whole copies put in a file's place in one step, so that the file is always old or new.

#include "Files.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace installer::platform {

// Bytes written over a copy at offset, so that the copy holds them whatever the source holds.
struct Overlay {
    std::uint64_t offset = 0;
    std::string_view bytes;
};

// Makes target a complete copy of source in one step: the data goes to a new file beside
// target, is flushed to disk, and is renamed over target. Whatever fails, target keeps what
// it held before and no temporary file is left.
void ReplaceWithCopy(const std::string& source, const std::string& target);
// The same from an open source, read from its current position to its end, with overlay.
void ReplaceWithCopy(File& source, const std::string& target, const Overlay& overlay = {});

// Makes kept a complete copy of source unless something is at kept already, which is then left
// exactly as it is, even when another process puts it there meanwhile. Returns whether the copy
// was put in place. Whatever fails, no temporary file is left.
bool CopyUnlessPresent(const std::string& source, const std::string& kept);

// Removes the temporary files that an earlier run killed while copying left beside target;
// never one that a running Tamarvell is still writing. Failures are ignored: a leftover
// stays. First, on POSIX, the old file that a run killed between the two renames of a file
// system that cannot rename over a file left aside goes back to target; that failing throws.
void RemoveLeftovers(const std::string& target);

} // namespace installer::platform
