/*
 * Both readers run the same loop, which repeats the system call until the count is complete; they
 * differ only in whether a call continues at the descriptor's own position or at an explicit
 * offset.
 */
#include "platform/file_read.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

template <typename ReadSome>
bool ReadLoop(void* dst, std::size_t n, ReadSome readSome) {
    auto* p = static_cast<char*>(dst);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = readSome(p + done, n - done, done);
        if (r < 0 && errno == EINTR) continue;
        // On failure dst may already hold the first done bytes.
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

bool ReadFull(int fd, void* dst, std::size_t n) {
    return ReadLoop(dst, n, [fd](char* p, std::size_t left, std::size_t) { return read(fd, p, left); });
}

bool ReadFullAt(int fd, void* dst, std::size_t n, std::uint64_t offset) {
    return ReadLoop(dst, n, [fd, offset](char* p, std::size_t left, std::size_t done) {
        return pread(fd, p, left, static_cast<off_t>(offset + done));
    });
}

}  // namespace platform
