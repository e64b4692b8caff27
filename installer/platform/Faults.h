#pragma once

// Fault points of the platform layer. The tests' platform (TAMARVELL_FAULTS) makes each point
// fail on demand with an I/O code, so tests reach every error path on real files; in the
// product's the points compile to nothing.

#include "../IoError.h"

#include <cstdint>
#include <functional>
#include <string>

namespace installer::platform {

// Where Make stops between patching the template and installing it: nothing in the product's
// platform, the hook that SetPause set in the tests'. A function, so that the core that calls
// it is compiled once for both.
void PausePoint();

} // namespace installer::platform

namespace installer::platform::faults {

// A fault point is named by its site: what the platform does, to which file. Tests arm a site,
// never the n-th call of an op, so that a call more or less elsewhere keeps their tables.
enum class Op {
    Open,        // opening an existing file to read it
    OpenToWrite, // ... to read and write it
    Size,
    Seek,
    Write,
    Read,
    Close,
    CreateTemp,
    CopyData, // a block copied into the temporary file, after it was written
    Flush,
    Rename,
    // Where a rename cannot replace a file: the old file renamed aside, the temporary file
    // renamed to the name it freed, the old file renamed back (after a failure, or by the next
    // run), the old file removed once the new one is in place. Sites on the file replaced,
    // PutInPlace's on its temporary file.
    SetAside,
    PutInPlace,
    PutBack,
    RemoveAside,
    // The system's own write call fails with the armed system code (errno, GetLastError()).
    SystemWrite,
};

struct Site {
    Op op;
    // The end of the file's path, whole names ("new/mission.lvl"; '/' also stands for '\\').
    std::string file;
    // The site is on the temporary file that is to replace file, not on file itself.
    bool temp = false;
    // Only once this many bytes of the file were read: a read past its first block.
    std::uint64_t from = 0;
};

// The site's next call fails with code, once; any number of sites at a time.
void Arm(const Site& site, int code);
void Clear();

// The armed code when this call at the site is to fail, else 0. A call on an open file finds
// its file by the handle, as Name() gave it.
int Take(Op op, const std::string& path, bool temp = false);
int Take(Op op, std::intptr_t handle);
// Gives an open handle the path of its file (the target, for a temporary file), and tells
// reads how far they came.
void Name(std::intptr_t handle, const std::string& path, bool temp = false);
void Advance(std::intptr_t handle, std::uint64_t count);

// From now on (in forks too, until Clear) renames act as on a file system whose rename never
// replaces a file, failing with EEXIST, with neither hard links (EPERM) nor rename flags (EINVAL),
// as Debian 13's FAT driver (fusefat 0.3) does.
void RenameNeverReplaces();
bool RenamesNeverReplace();

// From now on the calls-th fault point reached (counting every site but SystemWrite) runs
// interrupt, as a kill at that moment would end the process; without one, that call fails
// with code, as an interrupted step. 0: none.
void InterruptAt(std::uint64_t calls, int code, std::function<void()> interrupt = {});

// A hook that PausePoint runs, so that a test can hold Make there while another process
// works; empty: none.
void SetPause(std::function<void()> hook);

// The finders' folder reads on a path that starts with prefix wait, as on a disk that does not
// answer, until Unstall(); so does a replacement of such a path between its two renames, where
// a rename cannot replace. Any thread may call these.
void Stall(const std::string& prefix);
void Unstall();
// Waits while path is stalled, a minute at most.
void StallPoint(const std::string& path);

} // namespace installer::platform::faults

#ifdef TAMARVELL_FAULTS
// A fault point at op on what (a path, or a File's handle), and on the temporary file of target.
#define TAMARVELL_FAULT_POINT(op, what)                                                            \
    do {                                                                                           \
        if (int fault_ =                                                                           \
                ::installer::platform::faults::Take(::installer::platform::faults::Op::op, what))  \
            throw ::installer::IoError(fault_);                                                    \
    } while (0)
#define TAMARVELL_TEMP_FAULT_POINT(op, target)                                                     \
    do {                                                                                           \
        if (int fault_ = ::installer::platform::faults::Take(                                      \
                ::installer::platform::faults::Op::op, target, true))                              \
            throw ::installer::IoError(fault_);                                                    \
    } while (0)
// The armed code when this call at op on what is to fail, where the failure is not thrown.
#define TAMARVELL_FAULT_CODE(op, what)                                                             \
    ::installer::platform::faults::Take(::installer::platform::faults::Op::op, what)
// The armed system code when this write on handle is to fail as the system call would, else 0.
#define TAMARVELL_SYSTEM_FAULT(handle)                                                             \
    ::installer::platform::faults::Take(::installer::platform::faults::Op::SystemWrite, handle)
#define TAMARVELL_FAULT_NAME(...) ::installer::platform::faults::Name(__VA_ARGS__)
#define TAMARVELL_FAULT_ADVANCE(handle, count) ::installer::platform::faults::Advance(handle, count)
#define TAMARVELL_STALL_POINT(path) ::installer::platform::faults::StallPoint(path)
#define TAMARVELL_RENAME_NEVER_REPLACES() ::installer::platform::faults::RenamesNeverReplace()
#else
#define TAMARVELL_FAULT_POINT(op, what) ((void)0)
#define TAMARVELL_TEMP_FAULT_POINT(op, target) ((void)0)
#define TAMARVELL_FAULT_CODE(op, what) 0
#define TAMARVELL_SYSTEM_FAULT(handle) 0
#define TAMARVELL_FAULT_NAME(...) ((void)0)
#define TAMARVELL_FAULT_ADVANCE(handle, count) ((void)0)
#define TAMARVELL_STALL_POINT(path) ((void)0)
#define TAMARVELL_RENAME_NEVER_REPLACES() false
#endif
