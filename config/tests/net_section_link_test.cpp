// A client's connect request in a document section opens and closes the
// server's link to simulated units, and every client then hears of it.
#include <gtest/gtest.h>

#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "doc_test_support.h"
#include "foundation/byte_stream.h"
#include "foundation/memory_file.h"
#include "testsupport/sim_mzrl_unit.h"

using namespace doctest;

namespace {

class NetSectionLinkTest : public DocTest {};

int Apply(CUnitSetDocBase& doc, WORD client, std::vector<BYTE> bytes) {
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::load);
    return doc.ReadNetSection(client, ar);
}

// The link state that the next section for the client carries; -1 when the
// next one is not the link section.
int NextLinkState(CUnitSetDocBase& doc, WORD client) {
    for (int i = 0; i < 4; ++i) {
        CByteStream stream(TRUE, FALSE, 64);
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::store);
        if (!doc.WriteNetSection(client, ar)) return -1;
        const BYTE* b = stream.GetBuffer();
        if (b[0] == DOCSECT_LINK) return b[2];
    }
    return -1;
}

}  // namespace

TEST_F(NetSectionLinkTest, AClientsConnectRequestOpensTheServersLinkAndEveryClientHearsOfIt) {
    platform::SetClock(nullptr);
    testsupport::CSimMzrlBus bus;
    bus.AddUnit(1);
    bus.Start();
    CGKavrelSetDoc doc(&host);
    auto* unit = new CGControlUnit;
    unit->m_wAddress = 1;
    doc.AddUnit(0, unit);
    doc.m_strPort = bus.PortPath();
    doc.m_nBaudRate = 115200;
    doc.m_nResponseTimeout = 300;
    doc.m_bConfigured = TRUE;
    NextLinkState(doc, 0);
    NextLinkState(doc, 1);

    EXPECT_EQ(Apply(doc, 0, {DOCSECT_LINK, 0, 1, 0, 0, 0}), DOCSECT_LINK);
    EXPECT_TRUE(doc.IsConnectChecked());
    EXPECT_EQ(NextLinkState(doc, 0), 1);
    EXPECT_EQ(NextLinkState(doc, 1), 1);

    EXPECT_EQ(Apply(doc, 1, {DOCSECT_LINK, 0, 0, 0, 0, 0}), DOCSECT_LINK);
    EXPECT_FALSE(doc.IsConnectChecked());
    EXPECT_EQ(NextLinkState(doc, 0), 0);
}
