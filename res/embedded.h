// Files compiled into the executable (bitmaps, icons, dialog layouts), found
// by their file name in res/.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace res {

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

std::span<const EmbeddedFile> EmbeddedFiles();
// nullptr when no file of that name was compiled in.
const EmbeddedFile* FindEmbedded(std::string_view name);

}  // namespace res
