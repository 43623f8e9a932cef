/*
 * Replaces a file by filling a temporary one and renaming it over the target. Open, the writes and
 * Commit must come in that order. A failed write is kept in failed_ and errno_, so Commit reports
 * it even when the caller ignored the result. A non-empty temp_ means that a name exists on disk,
 * which Abandon then removes.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The temporary file must share the target's folder, because rename cannot cross file systems.
// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SetError(std::string* error, const char* step, int err) {
    if (error) *error = std::string(step) + ": " + std::strerror(err);
}

// Gives an unnamed file a fresh name beside `path`; the name the caller
// then renames into place.
bool LinkUnnamed(int fd, const std::string& path, std::string* name) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = path + ".";
        unsigned long r = static_cast<unsigned long>(random()) ^ (static_cast<unsigned long>(getpid()) << 16);
        for (int i = 0; i < 6; ++i, r /= 36) candidate += digits[r % 36];
        // The /proc entry is a symbolic link to the open file, so it has to be followed to link
        // the file itself. linkat does not replace an existing name; a collision just leads to
        // another candidate.
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *name = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Open(const std::string& path, std::string* error) {
    Abandon();
    path_ = path;
    // An unnamed file in the target's folder; a file system without them
    // gets a named temporary file instead.
    fd_ = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // These three errors concern the folder itself, where a named file would not help.
    if (fd_ < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
        temp_ = path + ".XXXXXX";
        fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    }
    if (fd_ < 0) {
        SetError(error, "create", errno);
        // After a failed mkostemp no file exists, so Abandon must not find a name to unlink.
        temp_.clear();
        return false;
    }
    // Keep the mode of the file being replaced, else the usual mode of a new file.
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) {
        fchmod(fd_, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        // With a mask of 022 this gives 0644; a file from mkostemp would otherwise keep 0600.
        fchmod(fd_, 0666 & ~mask);
    }
    failed_ = false;
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            // A write that returns 0 sets no errno, so a full disk is reported instead.
            errno_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
    if (fd_ < 0) {
        SetError(error, "commit", EBADF);
        return false;
    }
    if (failed_) {
        SetError(error, "write", errno_);
        Abandon();
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (fsync(fd_) != 0) {
        SetError(error, "fsync", errno);
        Abandon();
        return false;
    }
    // The name comes only now, for the rename that follows at once.
    if (temp_.empty() && !LinkUnnamed(fd_, path_, &temp_)) {
        SetError(error, "link", errno);
        Abandon();
        return false;
    }
    if (close(fd_) != 0) {
        // Cleared before Abandon, which would otherwise close a descriptor number that may already
        // be in use elsewhere.
        fd_ = -1;
        SetError(error, "close", errno);
        Abandon();
        return false;
    }
    fd_ = -1;
    if (rename(temp_.c_str(), path_.c_str()) != 0) {
        SetError(error, "rename", errno);
        Abandon();
        return false;
    }
    // The temporary name is gone after the rename, so the destructor has nothing to remove.
    temp_.clear();
    const int dir = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // The rename is a change to the folder, so the folder is synced too. The new file is
        // already in place, so a failure here does not change the result.
        fsync(dir);
        close(dir);
    }
    return true;
}

void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    AtomicFileWriter w;
    if (!w.Open(path, error)) return false;
    // The result can be dropped because Commit fails after a failed write.
    w.Write(data);
    return w.Commit(error);
}

// A failed open leaves *data as it was; a failed read leaves the part read so far.
bool ReadWholeFile(const std::string& path, std::string* data) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    data->clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        data->append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

}  // namespace platform
