// The drawing pane of an older-family set window whose link polls a
// simulated unit: the unit's answer changes the room's values, and the pane
// lays itself out and draws them anew.
#include <wx/uiaction.h>

#include "config/gui/tests/set_window_test_support.h"
#include "testsupport/clock_runner.h"
#include "testsupport/sim_ascii_unit.h"
#include "testsupport/test_clock.h"
#include "units/status_text.h"
#include "views/set_scroll_view.h"

using namespace set_window_test;

namespace {

// Packs the last two decimal digits into one byte, tens in the high half: 215 gives 0x15. The
// hundreds drop out, so a caller has to send them in a byte of their own.
BYTE Bcd(unsigned v) { return static_cast<BYTE>(((v / 10) % 10) << 4 | (v % 10)); }

class ScrollViewLink : public SetWindowTest {
protected:
    testsupport::TestClock clock{platform::MakeSystemTime(2026, 3, 10, 10, 0, 5)};
};

}  // namespace

TEST_F(ScrollViewLink, TheUnitsAnswerRedrawsTheSelectedRoom) {
    testsupport::CClockRunner fast(clock, 10);
    testsupport::CSimAsciiBus bus;
    bus.AddUnit(1);
    // Every room at the same actual temperature, in tenths.
    auto pokeActual = [&](unsigned tenths) {
        // Two bytes for each of 28 rooms, hundreds first: 215 tenths become 0x02 0x15. All rooms
        // get the same value, so it doesn't matter for the value which one is clicked.
        std::vector<BYTE> actual;
        for (unsigned i = 0; i < 28; ++i) {
            actual.push_back(Bcd(tenths / 100));
            actual.push_back(Bcd(tenths));
        }
        bus.Poke(1, CControlUnit::kActualAddress, actual);
    };
    pokeActual(200);
    const std::string path = folder + "/Chata.ksf";
    {
        // The set is written by a document of its own, which is gone at the end of this block,
        // before the manager opens the file as a user would.
        CKavrelSetDoc saved(nullptr);
        auto* unit = new CControlUnit;
        unit->m_wAddress = 1;
        unit->m_strName = "Chata";
        saved.AddUnit(0, unit);
        saved.m_strPort = bus.PortPath();
        saved.m_nBaudRate = 9600;
        saved.m_nResponseTimeout = 300;
        saved.m_bSyncAfterConnect = FALSE;
        saved.m_nDelayBeforeSend = 2;
        saved.m_nDelayAfterSend = 0;
        saved.m_nAccessPeriod = 3600000;
        saved.m_nForbiddenBand = 1000;
        ASSERT_TRUE(saved.OnSaveDocument(path));
    }
    wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    ASSERT_NE(doc, nullptr);
    document = dynamic_cast<CSetDocAdapter*>(doc);
    auto* view = dynamic_cast<CSetView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    CSetChildFrameBase* set = view->GetSetFrame();
    auto* pane = dynamic_cast<CSetScrollView*>(set->GetDrawingPane());
    ASSERT_NE(pane, nullptr);

    Pump(200);
    // Row 1 is clicked below, so a second room has to be listed by now.
    ASSERT_GE(set->GetRoomList()->GetItemCount(), 2);
    // The user picks the second room.
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(RowPoint(set->GetRoomList(), 1));
    Pump(50);
    sim.MouseClick();
    Pump(300);
    ASSERT_EQ(document->GetSelection(SetListKind::Rooms), 1);
    CControlUnit* unit = static_cast<CKSetDocAdapter*>(document)->Set().GetUnitByIndex(0);
    // The first poll after opening.
    ASSERT_TRUE(WaitFor([&] { return pane->ExportContent().find("okam\x9Eit\xE1\t20\xB0") != std::string::npos; }, 60000));
    // Both are taken only after the first answer was drawn. Taken earlier, the first poll's own
    // layout could pass for the redraw that this test waits for.
    const std::string before = pane->ExportContent();
    const int layouts = pane->GetLayoutCount();

    // The new value is in place before the read is requested, so that the answer to this request
    // can already carry it.
    pokeActual(215);
    unit->RequestStatusRead();
    static_cast<CKSetDocAdapter*>(document)->Set().GetLink()->Wake();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(unit->GetLock());
        return unit->m_awActual[1] == 215;
    }, 60000));
    std::optional<UnitStatusSnapshot> status;
    // The unit holds the new value before the pane has caught up, so the snapshot, the layout
    // count and the text are polled together. Each pass reads a fresh snapshot and compares the
    // pane with that one. The 2 is the clicked room's index 1 plus one.
    ASSERT_TRUE(WaitFor([&] {
        return document->ReadUnitStatus(0, &status) && pane->GetLayoutCount() > layouts &&
               pane->ExportContent() == ExportStatusText(*status, 2, false, nullptr);
    }));
    EXPECT_NE(pane->ExportContent(), before);
    // 215 tenths are written with a decimal comma, and the degree sign is a single byte here, not
    // UTF-8.
    EXPECT_NE(pane->ExportContent().find("\t21,5\xB0"), std::string::npos);
}
