// Reads of an exact number of bytes from an open file: a short read, an
// error or the end of the file before the last byte is a failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

bool ReadFull(int fd, void* dst, std::size_t n);
// At a file offset, leaving the file position alone.
bool ReadFullAt(int fd, void* dst, std::size_t n, std::uint64_t offset);

}  // namespace platform
