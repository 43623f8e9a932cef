/*
 * Finds a compiled-in file by comparing exact names one after another.
 */
#include "res/embedded.h"

namespace res {

const EmbeddedFile* FindEmbedded(std::string_view name) {
    for (const EmbeddedFile& f : EmbeddedFiles())
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace res
