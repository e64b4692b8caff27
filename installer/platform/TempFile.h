#pragma once

// The temporary file that every copy is written to before it takes its target's place.

#include "Files.h"

#include <cstddef>
#include <string>

namespace installer::platform::detail {

// Whether name (no folder) is one of the names TempFile gives its files.
bool IsTempName(const std::string& name);

// POSIX, where a rename could not replace target: puts back the old file that a run killed
// between its renames left aside, or removes it where the new file made it in place. A failure
// throws and leaves the old file aside.
void RecoverAside(const std::string& target);

// A new, empty file beside target; removed again unless Commit() put it in target's place.
class TempFile {
  public:
    explicit TempFile(const std::string& target);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Writes all of data; fewer bytes written throw IoError(101).
    void Append(const char* data, std::size_t size);
    // Flushes the file to disk, closes it and renames it over target in one step; where the
    // file system cannot rename over a file, in two (see RecoverAside).
    void Commit();
    // The same, but only where nothing is at target yet: returns false, and removes the
    // temporary file, when something is.
    bool CommitUnlessPresent();

  private:
    std::string target_;
    std::string path_;
    File file_;
};

} // namespace installer::platform::detail
