// The MZRL receive parser fed what a line delivers: the input after its
// first byte, in reads whose sizes the first byte chooses (one byte at a
// time, or larger pieces), appended behind each other in one buffer as the
// link reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "links/mzrl_frame.h"

namespace {

struct Sink : CMzrlParser::Sink {
    explicit Sink(const std::vector<BYTE>& buffer) : buffer(buffer) {}
    void OnFrame(const MzrlRxFrame& frame) override {
        // A frame's payload must lie inside what was read.
        if (frame.payloadLength == 0) return;
        const BYTE* begin = buffer.data();
        if (frame.payload < begin || frame.payload + frame.payloadLength > begin + buffer.size()) __builtin_trap();
        volatile BYTE sum = 0;
        for (WORD i = 0; i < frame.payloadLength; ++i) sum = static_cast<BYTE>(sum + frame.payload[i]);
    }
    void OnFrameEnd() override {}
    const std::vector<BYTE>& buffer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] == 0 ? 1 : data[0];
    std::vector<BYTE> buffer(data + 1, data + size);
    Sink sink(buffer);
    CMzrlParser parser;
    DWORD verdict = 0;
    for (std::size_t from = 0; from < buffer.size(); from += piece) {
        const std::size_t count = std::min(piece, buffer.size() - from);
        parser.Feed(buffer.data(), from, count, (from / piece) % 7 == 3, &verdict, sink);
    }
    return 0;
}
