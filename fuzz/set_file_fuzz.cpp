// The set-file readers of both families over any bytes, as the loader runs
// them once the file's check words have passed: the first byte chooses the
// family. A set that loads is written again, and what is written loads back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "config/doc_host.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "foundation/archive.h"
#include "foundation/byte_stream.h"
#include "foundation/exceptions.h"
#include "foundation/memory_file.h"

namespace {

struct QuietHost : IDocHost {
    int MessageBox(UINT, UINT, UINT, UINT, const std::string&) override { return IDOK; }
    void UpdateAllViews(DWORD) override {}
    void PostDocChanged(WORD) override {}
    void PostLinkDown(DWORD, DWORD) override {}
};

// Loads bytes into the document; false when they do not read as a set.
bool Load(CUnitSetDocBase& doc, std::vector<BYTE> bytes) {
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    file.SetFileName("fuzz.set");
    CArchive ar(&file, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::vector<BYTE> Store(CUnitSetDocBase& doc) {
    CByteStream stream(TRUE, FALSE, 4096);
    {
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Flush();
    }
    return std::vector<BYTE>(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
}

template <typename Doc>
void RoundTrip(const std::vector<BYTE>& input) {
    QuietHost host;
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
