#pragma once

// Whole copies put in a file's place in one step, so that the file is always old or new.

#include "Files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace installer::platform {

// What a file holds, in short: its length and a 64-bit hash of its bytes, so that a file
// Tamarvell wrote can be told from any other without a copy of it.
struct Summary {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const Summary&, const Summary&) = default;
};

// The hash of a summary, fed in pieces of any size. Each 8 bytes, read as a little-endian
// word, are mixed in with one multiplication (by 2^64 over the golden ratio) and a fold of the
// high half into the low; the last piece is padded with zeros, and the length comes last. Not
// for an adversary's files: only to tell files apart, with their lengths, at several GB/s.
class THasher {
  public:
    void Add(const char* data, std::size_t count);
    Summary Done() const;

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325u;
    std::uint64_t size_ = 0;
    std::uint64_t word_ = 0; // the bytes of the word begun, from its low end
    unsigned filled_ = 0;    // how many
};

// The summary of the file at path, read whole.
Summary SummaryOf(const std::string& path);

// Told the summary of a new file once it is whole on disk, before it takes its name; what it
// throws leaves the target as it was.
using BeforeCommit = std::function<void(const Summary&)>;

// Bytes written over a copy at offset, so that the copy holds them whatever the source holds.
struct Overlay {
    std::uint64_t offset = 0;
    std::string_view bytes;
};

// Makes target a complete copy of source in one step: the data goes to a new file beside
// target, is flushed to disk, and is renamed over target. Whatever fails, target keeps what
// it held before and no temporary file is left.
void ReplaceWithCopy(const std::string& source, const std::string& target,
                     const BeforeCommit& beforeCommit = {});
// The same from an open source, read from its current position to its end, with overlay.
void ReplaceWithCopy(File& source, const std::string& target, const Overlay& overlay = {},
                     const BeforeCommit& beforeCommit = {});
// The same with bytes.
void ReplaceWithBytes(const std::string& target, std::string_view bytes);

// Makes kept a complete copy of source unless something is at kept already, which is then left
// exactly as it is, even when another process puts it there meanwhile. Returns whether the copy
// was put in place. Whatever fails, no temporary file is left.
bool CopyUnlessPresent(const std::string& source, const std::string& kept,
                       const BeforeCommit& beforeCommit = {});

// Held while a Tamarvell looks at and changes a game's files and its record of them, so that
// another Tamarvell of the same folder waits its turn; the system lets it go when the process
// ends, however it ends. The holder's own renames in that folder do not wait for it.
class TFolderLock {
  public:
    explicit TFolderLock(const std::string& folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

  private:
    File handle_;
};

// Removes the temporary files that an earlier run killed while copying left beside target;
// never one that a running Tamarvell is still writing. Failures are ignored: a leftover
// stays. First, on POSIX, the old file that a run killed between the two renames of a file
// system that cannot rename over a file left aside goes back to target; that failing throws.
void RemoveLeftovers(const std::string& target);

} // namespace installer::platform
