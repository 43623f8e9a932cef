// The checked file container over any file: the first byte chooses a plain
// or scrambled container, the rest is the file. What loads is saved again
// and loads back to the same contents.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_stream.h"

namespace {

// A private folder for the files of the runs, removed when the fuzzer ends.
struct RunFolder {
    RunFolder() {
        char name[] = "/tmp/zolvanta-fuzz-XXXXXX";
        if (const char* made = mkdtemp(name)) path = made;
    }
    ~RunFolder() {
        if (path.empty()) return;
        unlink((path + "/input").c_str());
        unlink((path + "/again").c_str());
        rmdir(path.c_str());
    }
    std::string path;
};

const std::string& Folder() {
    static const RunFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const BOOL scrambled = (data[0] & 1) ? TRUE : FALSE;
    const std::string path = Folder() + "/input";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    CByteStream in(FALSE, FALSE, 1024);
    if (!in.LoadFromFile(path.c_str(), scrambled)) return 0;
    const std::vector<BYTE> contents(in.GetBuffer(), in.GetBuffer() + in.GetLength());

    CByteStream out(TRUE, FALSE, 1024);
    if (!contents.empty()) out.Write(contents.data(), 1, static_cast<UINT>(contents.size()));
    const std::string again = Folder() + "/again";
    if (!out.SaveToFile(again.c_str(), scrambled)) return 0;
    CByteStream back(FALSE, FALSE, 1024);
    if (!back.LoadFromFile(again.c_str(), scrambled)) __builtin_trap();
    if (back.GetLength() != contents.size() ||
        (!contents.empty() && std::memcmp(back.GetBuffer(), contents.data(), contents.size()) != 0))
        __builtin_trap();
    return 0;
}
