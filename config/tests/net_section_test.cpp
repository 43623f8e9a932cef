// Document sections between a server's and a client's copy of a set: what
// is pending for a connection, the bytes of the small sections, and what a
// received section changes.
#include <gtest/gtest.h>

#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/net_sections.h"
#include "doc_test_support.h"
#include "foundation/byte_stream.h"
#include "foundation/memory_file.h"

using namespace doctest;

namespace {

// Passes document sections between copies of a set in one process, with byte vectors in place of a
// connection. Next makes a document write the section that is due for a connection, and Apply
// feeds such bytes to a document and returns the section number, or -1 when it is refused. Drain
// empties what is pending, so that a test can flag one section and be sure that it comes next. All
// documents share the host's client switch, which is therefore set around the client's part of a
// test and put back afterwards.
class NetSectionTest : public DocTest {
protected:
    // The next section of the document for the connection, as bytes; empty
    // when the document had nothing to send.
    static std::vector<BYTE> Next(CUnitSetDocBase& doc, WORD client) {
        CByteStream stream(TRUE, FALSE, 256);
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::store);
        if (!doc.WriteNetSection(client, ar)) return {};
        // The bytes are copied out because the stream and its buffer end with this function.
        return {stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()};
    }
    static int Apply(CUnitSetDocBase& doc, WORD client, std::vector<BYTE> bytes) {
        // The vector is taken by value, so its buffer lives until the archive has been read.
        CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::load);
        return doc.ReadNetSection(client, ar);
    }
    static std::vector<BYTE> Drain(CUnitSetDocBase& doc, WORD client) {
        std::vector<BYTE> sections;
        // The limit of ten stops the loop even if a document kept finding something to send. Only
        // the first byte of a section is kept, which is enough to tell the sections apart.
        for (int i = 0; i < 10; ++i) {
            auto s = Next(doc, client);
            if (s.empty()) break;
            sections.push_back(s[0]);
        }
        return sections;
    }
};

}  // namespace

TEST_F(NetSectionTest, AServerSendsLinkStateAndStatusFirstThenNothing) {
    CGKavrelSetDoc doc(&host);
    doc.SetOperationStatus(58068, 7, 1, 2);
    {
        // The counters are set under the unit lock, and the block releases it before the sections
        // are written.
        std::lock_guard lock(doc.m_csUnits);
        doc.m_nPendingRead = 0x11223344;
        doc.m_nPendingWrite = 5;
    }
    // Two bytes of section number come first, low byte first, then the link state in four bytes.
    EXPECT_EQ(Next(doc, 0), (std::vector<BYTE>{4, 0, 0, 0, 0, 0}));
    // After the number 5 comes the text id in four bytes, low byte first: 58068 is 0xE2D4 and
    // gives D4 E2 00 00. Address and two values follow as words, then the pending read and write
    // counts in four bytes each.
    EXPECT_EQ(Next(doc, 0), (std::vector<BYTE>{5, 0, 0xD4, 0xE2, 0, 0, 7, 0, 1, 0, 2, 0, 0x44, 0x33, 0x22, 0x11,
                                               5, 0, 0, 0}));
    // Nothing pending: the writer reports nothing (its bare 3 is dropped).
    EXPECT_TRUE(Next(doc, 0).empty());
    // The second connection still has both.
    EXPECT_EQ(Drain(doc, 1), (std::vector<BYTE>{4, 5}));
    // A connection outside the masks gets nothing; a new client both again.
    EXPECT_TRUE(Next(doc, 2).empty());
    // A new connection on number 0 makes both sections pending again, although they were already
    // sent under that number.
    doc.OnClientConnected(0);
    EXPECT_EQ(Drain(doc, 0), (std::vector<BYTE>{4, 5}));
}

TEST_F(NetSectionTest, GroupsTravelToTheClientAndAreFlaggedForItsOtherConnections) {
    // The same steps run for both document families, since each must read and write groups alike.
    for (int family = 0; family < 2; ++family) {
        SCOPED_TRACE(family);
        std::unique_ptr<CUnitSetDocBase> server, client;
        if (family == 0) {
            server = std::make_unique<CGKavrelSetDoc>(&host);
        } else {
            server = std::make_unique<CKavrelSetDoc>(&host);
        }
        {
            std::lock_guard lock(server->m_csLists);
            ASSERT_TRUE(server->m_groups.Insert(3));
            server->m_groups.Current()->m_strName = "Přízemí";
        }
        // Link state and status would otherwise be sent before the groups.
        Drain(*server, 0);
        server->SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
        const auto section = Next(*server, 0);
        ASSERT_FALSE(section.empty());
        EXPECT_EQ(section[0], DOCSECT_GROUPS);
        // Byte 2 is the low byte of the count, and the key follows the two count bytes.
        EXPECT_EQ(section[2], 1);  // one group
        EXPECT_EQ(section[4], 3);  // its key

        // Set before the client document is created and cleared at the end of the pass, because
        // the next pass builds a server on the same host.
        unitHost.client = true;
        if (family == 0) {
            client = std::make_unique<CGKavrelSetDoc>(&host);
        } else {
            client = std::make_unique<CKavrelSetDoc>(&host);
        }
        EXPECT_EQ(client->GetClientMask(0), 0u);
        EXPECT_EQ(Apply(*client, 0, section), DOCSECT_GROUPS);
        {
            std::lock_guard lock(client->m_csLists);
            ASSERT_EQ(client->m_groups.GetCount(), 1u);
            ASSERT_NE(client->m_groups.Find(3), nullptr);
            EXPECT_EQ(client->m_groups.Find(3)->m_strName, "Přízemí");
        }
        // The connection that delivered the groups is not flagged, so they are not sent back to
        // it. Connection 1 is flagged and will get them.
        EXPECT_EQ(client->GetClientMask(0), 0u);
        EXPECT_EQ(client->GetClientMask(1), 1u << DOCSECT_GROUPS);
        EXPECT_TRUE(client->IsModified());
        EXPECT_EQ(host.Hints().back(), HINT_GROUPS);
        unitHost.client = false;
    }
}

TEST_F(NetSectionTest, AServerTakesNoUnitListFromAClientButAClientDoes) {
    CGKavrelSetDoc server(&host);
    auto* unit = new CGControlUnit;
    unit->m_wAddress = 9;
    server.AddUnit(0, unit);
    // Empties the first sections so that the unit list, flagged next, is what Next returns.
    Drain(server, 0);
    server.SetClientFlag(kAllClients, DOCSECT_UNITS, TRUE, TRUE);
    const auto units = Next(server, 0);
    ASSERT_FALSE(units.empty());

    CGKavrelSetDoc other(&host);
    // The switch is off here, so this document acts as a server and refuses the very bytes that
    // the client accepts below.
    EXPECT_EQ(Apply(other, 0, units), -1);
    EXPECT_EQ(other.GetUnitCount(), 0u);

    unitHost.client = true;
    CGKavrelSetDoc client(&host);
    EXPECT_EQ(Apply(client, 0, units), DOCSECT_UNITS);
    ASSERT_EQ(client.GetUnitCount(), 1u);
    EXPECT_NE(client.GetUnitByAddress(9), nullptr);
    unitHost.client = false;
}

TEST_F(NetSectionTest, BadInputIsRefusedWithoutChanges) {
    CKavrelSetDoc doc(&host);
    // Unknown connection and unknown section numbers.
    EXPECT_EQ(Apply(doc, 5, {1, 0, 0, 0}), -1);
    EXPECT_EQ(Apply(doc, 0, {6, 0}), -1);
    // A count that the rest of the message cannot hold.
    EXPECT_THROW(Apply(doc, 0, {2, 0, 0xFF, 0xFF, 1, 0}), CArchiveException);
    // The status section ends after one byte of its contents, so reading on past the end throws.
    EXPECT_THROW(Apply(doc, 0, {5, 0, 1}), CArchiveException);
    // A unit section for an address nobody has is dropped.
    EXPECT_EQ(Apply(doc, 0, {3, 0, 44, 0, 0, 0}), DOCSECT_UNITDATA);
    EXPECT_EQ(doc.GetClientMask(1) & (1u << DOCSECT_PROGRAMS), 1u << DOCSECT_PROGRAMS);
}

TEST_F(NetSectionTest, TheStatusReachesTheClientMembers) {
    CGKavrelSetDoc server(&host);
    server.SetOperationStatus(1234, 3, 4, 5);
    Drain(server, 0);
    // Setting the same values again still makes the status pending. The drain has already removed
    // the link state, which would otherwise be sent first.
    server.SetOperationStatus(1234, 3, 4, 5);
    const auto status = Next(server, 0);
    unitHost.client = true;
    CGKavrelSetDoc client(&host);
    EXPECT_EQ(Apply(client, 0, status), DOCSECT_STATUS);
    const auto s = client.GetOperationStatus();
    EXPECT_EQ(s.textId, 1234u);
    EXPECT_EQ(s.address, 3);
    EXPECT_EQ(s.value2, 5);
    // The third byte is the low byte of the link state, so this announces an open link.
    EXPECT_EQ(Apply(client, 0, {4, 0, 1, 0, 0, 0}), DOCSECT_LINK);
    EXPECT_EQ(client.m_bConnected, 1u);
    unitHost.client = false;
}
