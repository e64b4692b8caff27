/*
 * Makes an image file, formats it as FAT, exFAT or NTFS and mounts it by running the system's own
 * tools. The constructor does all of that, Remount takes the same image off and on again, and the
 * destructor unmounts before it deletes the image. The tools run through Run, which leaves the
 * reason of a failure in failure_; the later steps wrap their own words around that text. A failed
 * tool does not throw, so a caller has to check mounted() before it uses the folder.
 */
#include "FuseDisk.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tamarvell::test {

namespace {

// A mounted folder lies on another device than its parent, so differing device numbers tell a
// mount. If either path cannot be read, the answer is no.
bool IsMountPoint(const fs::path& at) {
    struct stat self, parent;
    return ::stat(at.c_str(), &self) == 0 && ::stat(at.parent_path().c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

} // namespace

const char* NameOf(FuseSystem system) {
    switch (system) {
    case FuseSystem::Fat:
        return "FAT";
    case FuseSystem::ExFat:
        return "exFAT";
    case FuseSystem::Ntfs:
        return "NTFS";
    }
    return "?";
}

// Runs command without a shell; its standard output goes to *out, its errors to the failure.
bool FuseDisk::Run(const std::vector<std::string>& command, std::string* out) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        failure_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        // The pointers refer to the strings in command, which live until the exec. An exec that
        // fails ends the child with 127, which the parent reports as not installed.
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    // Reading ends only when no process holds the pipe's write end, so the parent closes its own
    // first. It reads before it waits, since a child facing a full pipe would never exit.
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    int status = 0;
    // A failed fork gives -1, which must not reach waitpid: there it means any child.
    const bool ran = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    if (!ran)
        failure_ =
            command[0] + " failed (" +
            (WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "not installed"
                                                             : "status " + std::to_string(status)) +
            "): " + text;
    else if (out)
        *out = text;
    return ran;
}

FuseDisk::FuseDisk(const fs::path& at, FuseSystem system, int megabytes)
    : system_(system), at_(at), image_(at.string() + ".img") {
    fs::create_directories(at);
    {
        const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Widened before the shift, so that 2048 MB and more do not overflow an int; 32 MB gives
        // 33554432 bytes.
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(megabytes) << 20) != 0 ||
            ::close(fd) != 0) {
            failure_ = "cannot make the image " + image_.string() + ": " + std::strerror(errno);
            return;
        }
    }
    const std::string image = image_.string();
    const bool made = system == FuseSystem::Fat     ? Run({"mkfs.vfat", image})
                      : system == FuseSystem::ExFat ? Run({"mkfs.exfat", image})
                                                    : Run({"mkntfs", "-F", "-q", "-f", image});
    if (made)
        Mount(false);
    else
        failure_ = "cannot make a " + std::string(NameOf(system)) + " image: " + failure_;
}

bool FuseDisk::Mount(bool readOnly) {
    const std::string image = image_.string(), dir = at_.string(), mode = readOnly ? "ro" : "rw";
    bool ran = false;
    switch (system_) {
    case FuseSystem::Fat:
        ran = Run({"fusefat", "-o", readOnly ? "ro" : "rw+", image, dir});
        break;
    case FuseSystem::ExFat:
        // The exFAT driver mounts a block device, never a plain image file.
        ran = Run({"losetup", "--find", "--show", image}, &loop_);
        // losetup prints the device's name with a line break, which would otherwise become part of
        // the name passed on.
        while (!loop_.empty() && (loop_.back() == '\n' || loop_.back() == ' '))
            loop_.pop_back();
        ran = ran && Run({"mount.exfat-fuse", "-o", mode, loop_, dir});
        break;
    case FuseSystem::Ntfs:
        ran = Run({"ntfs-3g", "-o", mode, image, dir});
        break;
    }
    // The driver may return before the kernel shows the mount.
    for (int wait = 0; ran && wait < 100 && !IsMountPoint(at_); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mounted_ = ran && IsMountPoint(at_);
    if (ran && !mounted_)
        failure_ = "the image did not appear";
    if (!mounted_)
        failure_ = "cannot mount a " + std::string(NameOf(system_)) + " image at " + dir + ": " +
                   failure_ + " (this test needs root and the FUSE packages)";
    return mounted_;
}

void FuseDisk::Unmount() {
    // Asks the system, not mounted_, so a mount that showed up after Mount gave up is removed too.
    if (IsMountPoint(at_)) {
        // The driver writes everything back before a plain unmount ends; lazily, if busy.
        if (!Run({"fusermount3", "-u", at_.string()}) && ::umount2(at_.c_str(), 0) != 0)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    // Detached after the unmount, as the driver works on this device until then.
    if (!loop_.empty())
        Run({"losetup", "--detach", loop_});
    loop_.clear();
    mounted_ = false;
}

bool FuseDisk::Remount(bool readOnly) {
    Unmount();
    return Mount(readOnly);
}

FuseDisk::~FuseDisk() {
    Unmount();
    std::error_code ignored;
    fs::remove(image_, ignored);
}

} // namespace tamarvell::test
