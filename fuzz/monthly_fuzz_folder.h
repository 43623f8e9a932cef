// A private program folder with its Data folder for the fuzz targets of the
// monthly files, removed when the fuzzer ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/program_folder.h"

inline const std::string& FuzzProgramFolder() {
    struct Folder {
        Folder() {
            char name[] = "/tmp/zolvanta-fuzz-XXXXXX";
            if (const char* made = mkdtemp(name)) path = made;
            std::filesystem::create_directories(path + "/Data");
            platform::SetProgramFolder(path);
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

inline void WriteFuzzFile(const std::string& path, const void* data, std::size_t size, const char* mode = "wb") {
    if (FILE* f = std::fopen(path.c_str(), mode)) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
