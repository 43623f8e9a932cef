// Change notification for a folder and its subfolders (inotify): file names
// created, deleted or renamed and files written. The watch is re-armed when
// the folder itself is deleted and made again.
#pragma once

#include <map>
#include <string>

namespace platform {

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False when inotify is not available; a folder that does not exist yet
    // is watched from the moment it appears.
    bool Start(const std::string& folder);
    void Stop();

    // For poll(): readable when changes are waiting.
    int fd() const { return fd_; }
    // Consumes the waiting notifications; true when any of them was a change
    // of the folder's content. Never blocks.
    bool TakeChanges();

private:
    void ArmFolder();
    void AddTree(const std::string& path);

    int fd_ = -1;
    std::string folder_;
    std::string parent_;
    std::string leaf_;
    int parentWatch_ = -1;
    std::map<int, std::string> watches_;  // watch descriptor -> folder
};

}  // namespace platform
