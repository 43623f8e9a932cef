/*
 * Reduces inotify events to one yes-or-no answer about a folder tree. Start opens the descriptor,
 * watches the parent for the folder's name and has ArmFolder and AddTree put a watch on each
 * directory they find. TakeChanges then drains the queue, extends the tree for new subfolders and
 * arms it afresh when the folder itself goes or comes back. The map of watch descriptors ties
 * these steps together, since an event carries only a descriptor and a name.
 */
#include "platform/folder_watch.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
constexpr uint32_t kContentMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
}

FolderWatch::~FolderWatch() { Stop(); }

bool FolderWatch::Start(const std::string& folder) {
    Stop();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    folder_ = folder;
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    const auto slash = folder_.rfind('/');
    // "/data/in/" has lost its trailing slash by now and splits into "/data" and "in"; "/in" gives
    // "/" and "in", and a bare "in" gives "." and "in".
    parent_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder_.substr(0, slash));
    leaf_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
    // The parent tells when the folder is made again after a deletion.
    parentWatch_ = inotify_add_watch(fd_, parent_.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    ArmFolder();
    return true;
}

void FolderWatch::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    watches_.clear();
    parentWatch_ = -1;
}

void FolderWatch::AddTree(const std::string& path) {
    const int wd = inotify_add_watch(fd_, path.c_str(), kContentMask | IN_ONLYDIR);
    if (wd < 0) return;
    watches_[wd] = path;
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string child = path + "/" + e->d_name;
        struct stat st{};
        // lstat does not follow links, so a symbolic link to a directory is not entered and a loop
        // of links cannot recurse without end.
        if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) AddTree(child);
    }
    closedir(dir);
}

void FolderWatch::ArmFolder() {
    for (const auto& [wd, path] : watches_) inotify_rm_watch(fd_, wd);
    watches_.clear();
    AddTree(folder_);
}

bool FolderWatch::TakeChanges() {
    if (fd_ < 0) return false;
    bool changed = false;
    bool rearm = false;
    alignas(inotify_event) char buf[8192];
    for (;;) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            p += sizeof(inotify_event) + ev->len;
            if (ev->wd == parentWatch_) {
                if (ev->len && leaf_ == ev->name) {
                    rearm = true;
                    changed = true;
                }
                continue;
            }
            if (ev->mask & IN_IGNORED) {
                watches_.erase(ev->wd);
                continue;
            }
            // Events still queued for a watch that ArmFolder has removed find no entry here and do
            // not count as changes.
            if (!watches_.count(ev->wd)) continue;
            changed = true;
            if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) rearm = true;
            if ((ev->mask & (IN_CREATE | IN_MOVED_TO)) && (ev->mask & IN_ISDIR) && ev->len)
                AddTree(watches_[ev->wd] + "/" + ev->name);
        }
    }
    // Waits until the queue is empty, so that several events about the folder cost a single
    // rebuild.
    if (rearm) ArmFolder();
    return changed;
}

}  // namespace platform
