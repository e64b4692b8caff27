// A file system holding one Steam library with the game in it, for the tests that stop its
// driver (SIGSTOP) to stand for a network disk whose server no longer answers: every call on it
// then waits. Usage: silent_disk <mount point>; it serves in the foreground until unmounted.

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace {

struct Entry {
    const char* path;
    bool folder;
};

constexpr Entry kEntries[] = {
    {"/", true},
    {"/steamapps", true},
    {"/steamapps/common", true},
    {"/steamapps/common/SWBF2", true},
    {"/steamapps/common/SWBF2/GameData", true},
    {"/steamapps/common/SWBF2/GameData/BattlefrontII.exe", false},
};
constexpr std::string_view kExecutable = "MZ";

const Entry* Find(const char* path) {
    for (const Entry& entry : kEntries) {
        if (std::strcmp(entry.path, path) == 0)
            return &entry;
    }
    return nullptr;
}

void Describe(const Entry& entry, struct stat* info) {
    *info = {};
    info->st_mode = entry.folder ? S_IFDIR | 0755 : S_IFREG | 0644;
    info->st_nlink = entry.folder ? 2 : 1;
    info->st_size = entry.folder ? 0 : static_cast<off_t>(kExecutable.size());
}

void* Init(fuse_conn_info*, fuse_config* config) {
    // Nothing cached: every call reaches the driver, as on a network disk.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
    const Entry* entry = Find(path);
    if (!entry)
        return -ENOENT;
    Describe(*entry, info);
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    const Entry* folder = Find(path);
    if (!folder || !folder->folder)
        return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    const std::string_view parent = std::strcmp(path, "/") == 0 ? "" : path;
    for (const Entry& entry : kEntries) {
        const std::string_view name = entry.path;
        if (name.size() <= parent.size() + 1 || name.substr(0, parent.size()) != parent ||
            name[parent.size()] != '/' ||
            name.find('/', parent.size() + 1) != std::string_view::npos)
            continue;
        struct stat info;
        Describe(entry, &info);
        fill(buffer, entry.path + parent.size() + 1, &info, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    return 0;
}

int Open(const char* path, fuse_file_info*) {
    const Entry* entry = Find(path);
    if (!entry)
        return -ENOENT;
    return entry->folder ? -EISDIR : 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    const Entry* entry = Find(path);
    if (!entry || entry->folder)
        return -ENOENT;
    if (offset < 0 || static_cast<std::size_t>(offset) >= kExecutable.size())
        return 0;
    const std::size_t count = std::min(size, kExecutable.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, kExecutable.data() + offset, count);
    return static_cast<int>(count);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    // In the foreground and on one thread; unmounted by the system if the driver is killed.
    char* arguments[] = {argv[0],
                         const_cast<char*>("-f"),
                         const_cast<char*>("-s"),
                         const_cast<char*>("-o"),
                         const_cast<char*>("auto_unmount"),
                         argv[1],
                         nullptr};
    return fuse_main(6, arguments, &operations, nullptr);
}
