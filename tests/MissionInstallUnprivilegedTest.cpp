// Access rights as an unprivileged user: root passes every permission check, so the cases run
// in a child process that has given up root (as nobody), or directly when not root.

#include "RecordingBar.h"
#include "TempFolder.h"

#include "installer/IoError.h"
#include "installer/MissionInstall.h"

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamarvell::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kNoError = 0;
constexpr int kCannotDrop = 250;
constexpr int kOtherError = 251;

// The IoError code that run threw in the unprivileged child, or kNoError.
int CodeAsUnprivileged(const std::function<void()>& run) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCannotDrop);
        int code = 0;
        if (ErrorOf(run, &code).empty())
            ::_exit(kNoError);
        ::_exit(code != 0 ? code & 0xff : kOtherError);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), kCannotDrop) << "could not give up root";
    return WEXITSTATUS(status);
}

class MissionInstallUnprivileged : public HomeAndGame {
  protected:
    void SetUp() override {
        HomeAndGame::SetUp();
        WriteBytes(gameFile(), oldGameBytes);
        // Everything the child needs is open to it but for the one right each case removes.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : AllRead());
        fs::permissions(root, fs::perms::all);
        fs::permissions(templateFile(), AllRead() | fs::perms::owner_write |
                                            fs::perms::group_write | fs::perms::others_write);
        ChooseTheGame();
    }
    static fs::perms AllRead() {
        return fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
               fs::perms::owner_write;
    }
    void ExpectNothingChanged() {
        EXPECT_EQ(ReadBytes(gameFile()), oldGameBytes);
        EXPECT_EQ(Listing(levelDir()), std::vector<std::string>{"mission.lvl"});
        EXPECT_EQ(ReadBytes(templateFile()), templateBytes);
    }

    RecordingBar bar;
};

TEST_F(MissionInstallUnprivileged, AnUnreadableTemplateIsAccessDenied) {
    fs::permissions(templateFile(), fs::perms::none);
    EXPECT_EQ(CodeAsUnprivileged([&] { installer::Make(std::string("kas"), bar); }), 5);
    fs::permissions(templateFile(), fs::perms::owner_read);
    ExpectNothingChanged();
}

TEST_F(MissionInstallUnprivileged, AnUnreadableDefaultCopyIsAccessDenied) {
    fs::permissions(defaultFile(), fs::perms::none);
    EXPECT_EQ(CodeAsUnprivileged([&] { installer::Restore(bar); }), 5);
    ExpectNothingChanged();
}

TEST_F(MissionInstallUnprivileged, ALevelFolderThatMayNotBeWrittenStopsBeforeAnythingChanges) {
    // Written by no one: run as a developer, the child is the folder's owner.
    fs::permissions(levelDir(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(CodeAsUnprivileged([&] { installer::Make(std::string("kas"), bar); }), 5);
    EXPECT_EQ(CodeAsUnprivileged([&] { installer::Restore(bar); }), 5);
    ExpectNothingChanged();
}

TEST_F(MissionInstallUnprivileged, TheChildReallyHasGivenUpRoot) {
    // Without this, every case above could pass for the wrong reason.
    EXPECT_EQ(CodeAsUnprivileged([] {
                  if (::geteuid() == 0)
                      throw installer::IoError(99);
              }),
              kNoError);
}

} // namespace
} // namespace tamarvell::test
