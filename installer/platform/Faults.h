#pragma once

// Fault points of the platform layer. The tests' platform (TAMARVELL_FAULTS) makes each point
// fail on demand with an I/O code, so tests reach every error path on real files; in the
// product's the points compile to nothing.

#include "../IoError.h"

#include <functional>
#include <string>

namespace installer::platform {

// Where Make stops between patching the template and installing it: nothing in the product's
// platform, the hook that SetPause set in the tests'. A function, so that the core that calls
// it is compiled once for both.
void PausePoint();

} // namespace installer::platform

namespace installer::platform::faults {

enum class Op {
    Open,
    Size,
    Seek,
    Write,
    Read,
    Close,
    CreateTemp,
    CopyData,
    Flush,
    Rename,
    // The system's own write call fails with the armed system code (errno, GetLastError()).
    SystemWrite,
};

// The call of op after `skip` further calls fails with code; one fault per op at a time.
void Arm(Op op, int code, int skip = 0);
void Clear();
// The armed code when this call of op is to fail, else 0.
int Take(Op op);

// A hook that PausePoint runs, so that a test can hold Make there while another process
// works; empty: none.
void SetPause(std::function<void()> hook);

// The Steam finder's calls on a path that starts with prefix wait, as on a disk that does not
// answer, until Unstall(); any thread may call these.
void Stall(const std::string& prefix);
void Unstall();
// Waits while path is stalled, a minute at most.
void StallPoint(const std::string& path);

} // namespace installer::platform::faults

#ifdef TAMARVELL_FAULTS
#define TAMARVELL_FAULT_POINT(op)                                                                  \
    do {                                                                                           \
        if (int fault_ =                                                                           \
                ::installer::platform::faults::Take(::installer::platform::faults::Op::op))        \
            throw ::installer::IoError(fault_);                                                    \
    } while (0)
// The armed system code when this call of op is to fail as the system call would, else 0.
#define TAMARVELL_SYSTEM_FAULT(op)                                                                 \
    ::installer::platform::faults::Take(::installer::platform::faults::Op::op)
#define TAMARVELL_STALL_POINT(path) ::installer::platform::faults::StallPoint(path)
#else
#define TAMARVELL_FAULT_POINT(op) ((void)0)
#define TAMARVELL_SYSTEM_FAULT(op) 0
#define TAMARVELL_STALL_POINT(path) ((void)0)
#endif
