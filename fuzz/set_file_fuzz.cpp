// The set-file readers of both families over any bytes, as the loader runs
// them once the file's check words have passed: the first byte chooses the
// family. A set that loads is written again, and what is written loads back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "fuzz/set_doc_bytes.h"

namespace {

using fuzzset::Load;
using fuzzset::Store;

template <typename Doc>
void RoundTrip(const std::vector<BYTE>& input) {
    fuzzset::QuietHost host;
    Doc doc(&host);
    if (!Load(doc, input)) return;
    const std::vector<BYTE> written = Store(doc);
    Doc again(&host);
    if (!Load(again, written)) __builtin_trap();
    if (Store(again) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<BYTE> input(data + 1, data + size);
    if (data[0] & 1)
        RoundTrip<CGKavrelSetDoc>(input);
    else
        RoundTrip<CKavrelSetDoc>(input);
    return 0;
}
