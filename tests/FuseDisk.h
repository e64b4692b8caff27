#pragma once

// A disk image of a file system the kernel here reaches only through FUSE (FAT, exFAT, NTFS),
// made and mounted in a test's own folder. Mounting takes root, which CI has: a disk that
// cannot be made or mounted fails the test in words.

#include "TestFiles.h"

#include <string>
#include <vector>

namespace tamarvell::test {

enum class FuseSystem { Fat, ExFat, Ntfs };

const char* NameOf(FuseSystem system);

class FuseDisk {
  public:
    // A new image of megabytes MB beside at, mounted at at.
    FuseDisk(const fs::path& at, FuseSystem system, int megabytes);
    ~FuseDisk();
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Unmounts, writing everything back, and mounts the same image again.
    bool Remount(bool readOnly);
    // Why it is not mounted, for the failure message.
    const std::string& failure() const { return failure_; }

  private:
    bool Run(const std::vector<std::string>& command, std::string* out = nullptr);
    bool Mount(bool readOnly);
    void Unmount();

    FuseSystem system_;
    fs::path at_;
    fs::path image_;
    std::string loop_; // the loop device exFAT's FUSE driver needs, when one is attached
    bool mounted_ = false;
    std::string failure_;
};

} // namespace tamarvell::test
