// The network sections of the unit-set documents of both families, each
// read by a server's and by a client's copy of a small set. Whatever a read
// leaves behind must stay whole: the document saves and its file loads
// back, and every section it then sends reads on the peer's copy.
//
// Input: byte 0 bit 0 the family (set: G), bit 1 the connection the section
// comes from (0 or 1); the rest is the section (its number and data).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "fuzz/fail.h"
#include "fuzz/set_doc_bytes.h"
#include "testsupport/fake_unit_host.h"

namespace {

constexpr WORD kConnections = 2;
// Sections one connection may have pending at most: the document's own and
// those of its units.
constexpr int kMostSections = 64;

using fuzzcheck::Fail;

// The set both copies start from: two units, a group and a program.
template <typename Doc, typename Unit>
std::unique_ptr<Doc> SmallSet(IDocHost* host) {
    auto doc = std::make_unique<Doc>(host);
    for (WORD address : {WORD{1}, WORD{2}}) {
        auto* unit = new Unit;
        unit->m_wAddress = address;
        doc->AddUnit(0xFFFF, unit);
    }
    {
        std::lock_guard lock(doc->m_csLists);
        if (doc->m_groups.Insert(1)) doc->m_groups.Current()->m_strName = "Přízemí";
        doc->m_programs.Insert(1);
    }
    doc->SetClientCount(kConnections);
    return doc;
}

std::vector<BYTE> NextSection(CUnitSetDocBase& doc, WORD connection) {
    CByteStream stream(TRUE, FALSE, 256);
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::store);
    if (!doc.WriteNetSection(connection, ar)) return {};
    ar.Flush();
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()};
}

// Applies a section; false when it did not read.
bool ReadSection(CUnitSetDocBase& doc, WORD connection, std::vector<BYTE> bytes) {
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    file.SetFileName("fuzz.set");
    CArchive ar(&file, CArchive::load);
    try {
        doc.ReadNetSection(connection, ar);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

template <typename Doc, typename Unit>
void ReadInRole(testsupport::FakeUnitHost& units, bool client, WORD connection, const std::vector<BYTE>& section) {
    fuzzset::QuietHost host;
    units.client = client;
    auto doc = SmallSet<Doc, Unit>(&host);
    ReadSection(*doc, connection, section);

    // Saved, and loaded back by the peer's role.
    const std::vector<BYTE> saved = fuzzset::Store(*doc);
    std::vector<std::vector<BYTE>> sent[kConnections];
    for (WORD c = 0; c < kConnections; ++c)
        for (int i = 0; i < kMostSections; ++i) {
            std::vector<BYTE> next = NextSection(*doc, c);
            if (next.empty()) break;
            sent[c].push_back(std::move(next));
        }
    units.client = !client;
    Doc peer(&host);
    peer.SetClientCount(kConnections);
    if (!fuzzset::Load(peer, saved)) Fail("the saved set does not load");
    // What the document sends reads on the peer's copy.
    for (WORD c = 0; c < kConnections; ++c)
        for (const std::vector<BYTE>& bytes : sent[c])
            if (!ReadSection(peer, c, bytes)) Fail("a sent section does not read on the peer");
}

template <typename Doc, typename Unit>
void ReadInBothRoles(WORD connection, const std::vector<BYTE>& section) {
    static auto* units = [] {
        auto* host = new testsupport::FakeUnitHost;
        host->clients = kConnections;
        return host;
    }();
    ReadInRole<Doc, Unit>(*units, false, connection, section);
    ReadInRole<Doc, Unit>(*units, true, connection, section);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const WORD connection = (data[0] >> 1) & 1;
    const std::vector<BYTE> section(data + 1, data + size);
    if (data[0] & 1)
        ReadInBothRoles<CGKavrelSetDoc, CGControlUnit>(connection, section);
    else
        ReadInBothRoles<CKavrelSetDoc, CControlUnit>(connection, section);
    return 0;
}
