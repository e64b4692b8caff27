// The error codes of the POSIX platform layer: the errnos of a condition that Windows has an
// error for carry one Windows code, any other errno a code no Windows error uses.

#include "TempFolder.h"
#include "TestFiles.h"

#include "installer/IoError.h"
#include "installer/platform/Copies.h"
#include "installer/platform/Faults.h"
#include "installer/platform/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace tamarvell::test {
namespace {

namespace platform = installer::platform;
namespace faults = installer::platform::faults;

// The code of the IoError that run throws (0: none).
int CodeOf(const std::function<void()>& run) {
    int code = 0;
    ErrorOf(run, &code);
    return code;
}

class ErrorCodePosix : public TempFolder {
  protected:
    // The code a write reports when the system's write call fails with error.
    int CodeOfFailedWrite(int error) {
        WriteBytes(root / "file", "old");
        platform::File file =
            platform::OpenExisting((root / "file").string(), platform::Access::ReadWrite);
        faults::Arm({faults::Op::SystemWrite, "file"}, error);
        return CodeOf([&] { platform::Write(file, "new", 3); });
    }
};

// The conditions that Windows has an error of its own for, each with the errnos that mean it,
// and, for those the error box names, what the player reads.
const struct {
    const char* condition;
    std::vector<int> errnos;
    const char* text = nullptr;
} kConditions[] = {
    {"a missing file", {ENOENT}, "File not found"},
    {"a missing folder on the way", {ENOTDIR}, "Invalid filename"},
    {"too many open files", {EMFILE, ENFILE}, "Too many open files"},
    {"access denied", {EACCES, EPERM, EROFS, EISDIR}, "File access denied"},
    {"a full disk", {ENOSPC, EFBIG, EDQUOT}, "Disk full"},
    {"a bad handle", {EBADF}},
    {"no memory", {ENOMEM}},
    {"another device", {EXDEV}},
    {"in use", {EBUSY, ETXTBSY}},
    {"not supported", {ENOTSUP, ENOSYS}},
    {"exists", {EEXIST}},
    {"an invalid parameter", {EINVAL}},
    {"a broken pipe", {EPIPE}},
    {"a folder not empty", {ENOTEMPTY}},
    {"a name too long", {ENAMETOOLONG}},
    {"an overflow", {EOVERFLOW}},
    {"a device's I/O error", {EIO}},
    {"no such character", {EILSEQ}},
    {"a deadlock", {EDEADLK}},
    {"cancelled", {ECANCELED}},
    {"a timeout", {ETIMEDOUT}},
    {"a link loop", {ELOOP}},
};

TEST_F(ErrorCodePosix, AnErrnoWithAWindowsCounterpartCarriesItsCode) {
    std::set<int> codes;
    for (const auto& c : kConditions) {
        const int code = CodeOfFailedWrite(c.errnos.front());
        for (const int error : c.errnos)
            EXPECT_EQ(CodeOfFailedWrite(error), code)
                << c.condition << ": " << std::strerror(error);
        EXPECT_GT(code, 0) << c.condition;
        EXPECT_LT(code, 16000) << c.condition << ": not a Windows system error's code";
        EXPECT_TRUE(codes.insert(code).second) << c.condition << " shares its code " << code;
        if (c.text)
            EXPECT_EQ(installer::IoErrorText(code), c.text) << c.condition;
        else
            EXPECT_EQ(installer::IoErrorText(code), "I/O error " + std::to_string(code))
                << c.condition << " reads as one of the table's texts";
    }
    // As the Windows build tells a device's failure.
    EXPECT_EQ(installer::IoErrorText(CodeOfFailedWrite(EIO)), "I/O error 1117");
}

TEST_F(ErrorCodePosix, AnyOtherErrnoCarriesACodeNoWindowsErrorUses) {
    std::set<int> counterparts;
    std::set<int> used;
    for (const auto& c : kConditions) {
        counterparts.insert(c.errnos.begin(), c.errnos.end());
        used.insert(CodeOfFailedWrite(c.errnos.front()));
    }
    // Every errno Linux defines; EINTR is retried, never reported.
    for (int error = 1; error < 134; ++error) {
        if (counterparts.count(error) || error == EINTR)
            continue;
        const int code = CodeOfFailedWrite(error);
        EXPECT_GT(code, 15999) << std::strerror(error) << ": a Windows system error's code";
        EXPECT_EQ(used.count(code), 0u) << std::strerror(error);
        EXPECT_EQ(installer::IoErrorText(code), "I/O error " + std::to_string(code))
            << std::strerror(error) << " reads as one of the table's texts";
        EXPECT_EQ(code, CodeOfFailedWrite(error)) << "the same errno, the same code";
    }
    // The errnos whose own numbers are the table's: an I/O error, 100, 101, 106.
    for (const int error : {EIO, 100, 101, 102, 103, 104, 105, 106})
        EXPECT_EQ(installer::IoErrorText(CodeOfFailedWrite(error)).rfind("I/O error ", 0), 0u)
            << std::strerror(error);
}

TEST_F(ErrorCodePosix, RealFailuresCarryTheirWindowsCodes) {
    fs::create_directories(root / "folder");
    WriteBytes(root / "source", "bytes");
    fs::create_symlink("loop", root / "loop");
    const std::string longName = (root / std::string(300, 'n')).string();
    const struct {
        const char* name;
        std::function<void()> run;
        int code;
    } cases[] = {
        {"a file put where a folder is",
         [&] { platform::ReplaceWithCopy((root / "source").string(), (root / "folder").string()); },
         5},
        {"a name longer than the system allows",
         [&] { platform::OpenExisting(longName, platform::Access::Read); }, 206},
        {"a symbolic link to itself",
         [&] { platform::OpenExisting((root / "loop").string(), platform::Access::Read); }, 1921},
        {"a missing file",
         [&] { platform::OpenExisting((root / "none").string(), platform::Access::Read); }, 2},
        {"a missing folder",
         [&] { platform::OpenExisting((root / "none" / "x").string(), platform::Access::Read); },
         3},
        {"a file on the way",
         [&] { platform::OpenExisting((root / "source" / "x").string(), platform::Access::Read); },
         3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf(c.run), c.code) << c.name;
}

} // namespace
} // namespace tamarvell::test
