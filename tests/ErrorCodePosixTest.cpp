// The error codes of the POSIX platform layer: each errno that has a Windows counterpart
// carries the Windows code of the same condition, any other a code no Windows error uses.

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
#include <unistd.h>

namespace tamarvell::test {
namespace {

namespace platform = installer::platform;
namespace faults = installer::platform::faults;

// The code of the IoError that run throws (0: none).
int CodeOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const installer::IoError& error) {
        return error.code();
    }
    return 0;
}

class ErrorCodes : public TempFolder {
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

// The Windows system error codes of the same conditions.
const std::pair<int, int> kCounterparts[] = {
    {ENOENT, 2},    {ENOTDIR, 3},     {EMFILE, 4},         {ENFILE, 4},       {EACCES, 5},
    {EPERM, 5},     {EROFS, 5},       {EISDIR, 5},         {EBADF, 6},        {ENOMEM, 8},
    {EXDEV, 17},    {EBUSY, 32},      {ETXTBSY, 32},       {ENOTSUP, 50},     {ENOSYS, 50},
    {EEXIST, 80},   {EINVAL, 87},     {ENOSPC, 101},       {EFBIG, 101},      {EDQUOT, 101},
    {EPIPE, 109},   {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EOVERFLOW, 534},  {EIO, 1117},
    {EILSEQ, 1113}, {EDEADLK, 1131},  {ECANCELED, 1223},   {ETIMEDOUT, 1460}, {ELOOP, 1921},
};

TEST_F(ErrorCodes, AnErrnoWithAWindowsCounterpartCarriesItsCode) {
    for (const auto& [error, code] : kCounterparts)
        EXPECT_EQ(CodeOfFailedWrite(error), code) << std::strerror(error);
    EXPECT_EQ(installer::IoErrorText(CodeOfFailedWrite(EIO)), "I/O error 1117");
    EXPECT_EQ(installer::IoErrorText(CodeOfFailedWrite(ENOSPC)), "Disk full");
}

TEST_F(ErrorCodes, AnyOtherErrnoCarriesACodeNoWindowsErrorUses) {
    std::set<int> counterparts;
    for (const auto& [error, code] : kCounterparts)
        counterparts.insert(error);
    std::set<int> used;
    for (const auto& pair : kCounterparts)
        used.insert(pair.second);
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

TEST_F(ErrorCodes, RealFailuresCarryTheirWindowsCodes) {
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf(c.run), c.code) << c.name;
}

} // namespace
} // namespace tamarvell::test
