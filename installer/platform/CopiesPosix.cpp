/*
 * Clears away abandoned temporary files beside a target, using each file's lock to tell whether
 * its writer still runs.
 */
#include "Copies.h"

#include "Posix.h"
#include "TempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer::platform {

using posix::Fd;
using posix::Native;
using posix::ParentOf;
using posix::StillNamed;

void RemoveLeftovers(const std::string& target) {
    detail::RecoverAside(target);
    const std::string folder = ParentOf(Native(target));
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!detail::IsTempName(entry->d_name))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        // O_NONBLOCK keeps a FIFO with such a name from hanging the open, and O_NOFOLLOW makes a
        // link fail to open.
        const File file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A file whose lock is held is being written by a running Tamarvell.
        if (!file.isOpen() || ::flock(Fd(file), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat info;
        // Tested only under the lock, which lasts until file closes at the end of this pass:
        // before that, the name could still have passed to another file.
        if (StillNamed(Fd(file), path) && ::fstat(Fd(file), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
}

} // namespace installer::platform
