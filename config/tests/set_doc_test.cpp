// Life of a unit-set document: new sets, names, the unit list, closing with
// unsent writes, the automatic save and the save at closing.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"

using namespace doctest;

namespace {

class SetDocTest : public DocTest {
protected:
    // A saved set of either family with one unit and events switched on.
    template <typename Doc, typename Unit>
    std::string SavedSet(const std::string& name) {
        // The document lives only inside this function, so a test that opens the returned path
        // gets nothing but what the file holds. Doc and Unit must belong to the same family,
        // because AddUnit takes over the unit.
        Doc doc(&host);
        auto* unit = new Unit;
        unit->m_wAddress = 1;
        doc.AddUnit(0, unit);
        doc.m_bLogEvents = TRUE;
        const std::string path = Path(name);
        // ASSERT_TRUE works only in functions returning void, so a failed save is recorded here
        // and the path is still returned.
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
};

}  // namespace

TEST_F(SetDocTest, ANewSetHasTheBasicProgramOnlyOutsideClientMode) {
    CGKavrelSetDoc g(&host);
    ASSERT_TRUE(g.OnNewDocument());
    {
        // The list lock covers the use of p, which points into the program list while the worker
        // of the open document is running.
        std::lock_guard lock(g.m_csLists);
        ASSERT_EQ(g.m_programs.GetCount(), 1u);
        const CProgram* p = g.m_programs.Find(1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strName, "Základní program");
        EXPECT_TRUE(p->IsBasic());
        EXPECT_EQ(p->m_dwType, static_cast<DWORD>(PROGTYPE_HOURS));
    }
    EXPECT_EQ(g.GetUnitCount(), 0u);
    EXPECT_TRUE(g.IsWorkerRunning());
    g.OnCloseDocument();

    // Client mode is switched on before the second document is made. Its new set then has no basic
    // program, no running worker and an empty client mask.
    unitHost.client = true;
    CKavrelSetDoc k(&host);
    ASSERT_TRUE(k.OnNewDocument());
    EXPECT_EQ(k.m_programs.GetCount(), 0u);
    EXPECT_FALSE(k.IsWorkerRunning());
    EXPECT_EQ(k.GetClientMask(0), 0u);
    k.OnCloseDocument();
}

TEST_F(SetDocTest, TheSetNameIsTheTitleWithoutFolderAndExtension) {
    CKavrelSetDoc doc(&host);
    // Both kinds of slash end the folder part, and only the last dot starts the extension:
    // "a.b.gsf" becomes "a.b". A title without a dot is taken whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Dum.gsf", "Dum"}, {"Dum", "Dum"}, {"C:\\Sady\\Dum.ksf", "Dum"}, {"a.b.gsf", "a.b"}, {"x/y/Chata.ksf", "Chata"}};
    for (auto [title, name] : cases) {
        doc.SetTitle(title);
        EXPECT_EQ(doc.m_strName, name) << title;
        EXPECT_EQ(doc.GetTitle(), title);
    }
}

TEST_F(SetDocTest, OpeningLogsTheStartUnderTheSetNameInBothFamilies) {
    const std::string g = SavedSet<CGKavrelSetDoc, CGControlUnit>("Dum.gsf");
    const std::string k = SavedSet<CKavrelSetDoc, CControlUnit>("Chata.ksf");
    // Whatever was logged while the two files were made is dropped, so the four events below are a
    // start and an end from each document opened here. Logging is not switched on again: the
    // setting has to come out of the files.
    sink.Clear();
    {
        CGKavrelSetDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(g));
        doc.OnCloseDocument();
    }
    {
        CKavrelSetDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(k));
        doc.OnCloseDocument();
    }
    const auto events = sink.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Dum");
    EXPECT_EQ(events[0].code, kDocEventConfigStart);
    EXPECT_EQ(events[1].name, "Dum");
    EXPECT_EQ(events[1].code, kDocEventConfigEnd);
    EXPECT_EQ(events[2].name, "Chata");
    EXPECT_EQ(events[2].code, kDocEventConfigStart);
    EXPECT_EQ(events[3].code, kDocEventConfigEnd);
}

TEST_F(SetDocTest, OpeningAsksEveryUnitForTheTimeAndForWritingAllWhenSet) {
    std::string path;
    {
        CKavrelSetDoc doc(&host);
        doc.AddUnit(0, new CControlUnit);
        // The wish to write everything has to travel through the file. The time request comes from
        // the sync-after-connect setting, which is on by default and is left alone here.
        doc.m_bWriteAllOnOpen = TRUE;
        path = Path("w.ksf");
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    CKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CControlUnit* unit = doc.GetUnitByIndex(0);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->HasPendingWrite());
    {
        // The document is open and its worker may be using the unit, so the command mask is read
        // under the unit's lock.
        std::lock_guard lock(unit->GetLock());
        EXPECT_TRUE(unit->m_wCommandMask & UNITCMD_SYNCTIME);
    }
    doc.OnCloseDocument();
}

TEST_F(SetDocTest, TheUnitListAppendsFindsByAddressAndTakesTheLowWordAsPosition) {
    CGKavrelSetDoc doc(&host);
    for (WORD a : {WORD{10}, WORD{20}, WORD{30}}) {
        auto* u = new CGControlUnit;
        u->m_wAddress = a;
        ASSERT_TRUE(doc.AddUnit(0xFFFF, u));
    }
    EXPECT_FALSE(doc.AddUnit(0xFFFF, nullptr));
    // Only the low word counts as the position: 1 in the high word and 2 in the low word give
    // position 2, the third unit, with address 30.
    EXPECT_EQ(doc.GetUnitByIndex((1 << 16) | 2)->m_wAddress, 30);
    EXPECT_EQ(doc.GetUnitByIndex(3), nullptr);
    EXPECT_EQ(doc.GetUnitByAddress(20), doc.GetUnitByIndex(1));
    EXPECT_EQ(doc.GetUnitByAddress(99), nullptr);
    // GetNextUnit takes no argument, so the place in the walk is kept between calls and
    // GetFirstUnit has to come first.
    EXPECT_EQ(doc.GetFirstUnit()->m_wAddress, 10);
    EXPECT_EQ(doc.GetNextUnit()->m_wAddress, 20);
    // The number is taken before the replacement is made. The new unit adds one and the replaced
    // one must be deleted, so the count comes out the same.
    const int living = CGControlUnit::GetLivingCount();
    auto* replacement = new CGControlUnit;
    replacement->m_wAddress = 21;
    ASSERT_TRUE(doc.AddUnit(2, replacement));  // keys 1, 2, 3: the second node
    EXPECT_EQ(doc.GetUnitByIndex(1), replacement);
    EXPECT_EQ(doc.GetUnitCount(), 3u);
    EXPECT_EQ(CGControlUnit::GetLivingCount(), living);
    // Storing the unit that is already in that place must not delete it. If the old pointer were
    // freed without comparing, the next line would read a destroyed unit.
    ASSERT_TRUE(doc.AddUnit(2, replacement));
    EXPECT_EQ(doc.GetUnitByIndex(1)->m_wAddress, 21);
    doc.RemoveUnit(1);
    EXPECT_EQ(CGControlUnit::GetLivingCount(), living - 1);
    EXPECT_EQ(doc.GetUnitByIndex(1)->m_wAddress, 30);
}

TEST_F(SetDocTest, ClosingWithUnsentWritesAsksAndMarksTheSetModified) {
    CKavrelSetDoc doc(&host);
    // An empty set has nothing to send, so it closes without a question.
    EXPECT_TRUE(doc.CanCloseFrame());
    auto* unit = new CControlUnit;
    unit->MarkAllBlocks(BLOCK_WRITE);
    doc.AddUnit(0, unit);

    host.QueueAnswer(IDNO);
    EXPECT_FALSE(doc.CanCloseFrame());
    ASSERT_EQ(host.Boxes().size(), 1u);
    const auto box = host.Boxes()[0];
    EXPECT_EQ(box.text, IDS_DOC_UNSENT_DATA);
    EXPECT_EQ(box.caption, IDS_DOC_WARNING);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading keeps the set open.
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    // Refusing to close also leaves the set marked as modified.
    EXPECT_TRUE(doc.IsModified());

    host.QueueAnswer(IDYES);
    EXPECT_TRUE(doc.CanCloseFrame());

    // In client mode closing is refused without a question: the box count stays at the two asked
    // before.
    unitHost.client = true;
    EXPECT_FALSE(doc.CanCloseFrame());
    EXPECT_EQ(host.Boxes().size(), 2u);
}

TEST_F(SetDocTest, OnlyASetWithAFileIsSavedAutomaticallyAndOnlyOutsideClientMode) {
    const std::string path = SavedSet<CGKavrelSetDoc, CGControlUnit>("a.gsf");
    const auto original = ReadBytes(path);
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // With the background thread stopped, each RunWorkerPass below is a step the test controls,
    // and no request to save can turn up between two checks.
    doc.StopWorker();  // passes by hand
    doc.RunWorkerPass(false);
    EXPECT_FALSE(doc.IsAutoSavePending());

    doc.m_nBaudRate = 4800;
    doc.SetModifiedFlag(true);
    // Saving takes two steps: a worker pass sees the modified flag and requests the save, then
    // DoPendingAutoSave carries it out. The flag alone is not enough, so this first call does
    // nothing.
    EXPECT_FALSE(doc.DoPendingAutoSave());  // no pass has asked yet
    doc.RunWorkerPass(false);
    EXPECT_TRUE(doc.DoPendingAutoSave());
    EXPECT_FALSE(doc.IsModified());
    // A second document opened from the same path proves that 4800 reached the file and was not
    // merely held in memory.
    CGKavrelSetDoc check(&host);
    ASSERT_TRUE(check.OnOpenDocument(path));
    EXPECT_EQ(check.m_nBaudRate, 4800u);
    check.OnCloseDocument();

    unitHost.client = true;
    doc.SetModifiedFlag(true);
    doc.RunWorkerPass(false);
    EXPECT_FALSE(doc.IsAutoSavePending());
    unitHost.client = false;

    // A new set has no file yet. Even modified and seen by a pass, it has nowhere to be saved
    // without asking the user.
    CGKavrelSetDoc fresh(&host);
    ASSERT_TRUE(fresh.OnNewDocument());
    fresh.SetModifiedFlag(true);
    fresh.RunWorkerPass(false);
    EXPECT_FALSE(fresh.DoPendingAutoSave());
    fresh.OnCloseDocument();
    doc.OnCloseDocument();
    (void)original;
}

TEST_F(SetDocTest, TheRunningWorkerRequestsTheSaveAndClosingSavesTheLastChange) {
    const std::string path = SavedSet<CKavrelSetDoc, CControlUnit>("b.ksf");
    CKavrelSetDoc doc(&host);
    // The short cycle lets the running worker notice the change soon, so the test need not wait
    // for the normal period.
    doc.SetWorkerCycleMs(50);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.m_nBaudRate = 1200;
    doc.SetModifiedFlag(true);
    // The application's once-a-second idle call, here as often as it likes.
    ASSERT_TRUE(WaitFor([&] { return doc.DoPendingAutoSave(); }));
    EXPECT_FALSE(doc.IsModified());

    // A change the worker has not yet seen reaches the file at closing.
    doc.m_nBaudRate = 600;
    doc.SetModifiedFlag(true);
    doc.OnCloseDocument();
    // Closing has to end the worker as well as save, so that no thread goes on using the document.
    EXPECT_FALSE(doc.IsWorkerRunning());
    CKavrelSetDoc check(&host);
    ASSERT_TRUE(check.OnOpenDocument(path));
    EXPECT_EQ(check.m_nBaudRate, 600u);
    check.OnCloseDocument();
    // Opening may fail to reach the port, and that message is allowed. A box with another text,
    // such as a failed save, would fail here.
    for (UINT text : host.BoxTexts()) EXPECT_EQ(text, IDS_DOC_LINK_FAILED);  // no port COM2 here
}

TEST_F(SetDocTest, TheLinkStatusNeverWaitsForTheListLock) {
    CGKavrelSetDoc doc(&host);
    // The test thread takes both locks, so the reporting thread is held up at first. Releasing
    // only the unit-list lock later shows which of the two it was waiting for.
    std::lock_guard lists(doc.m_csLists);
    std::lock_guard unitsLock(doc.m_csUnits);
    // Another thread that holds the list lock and wants the unit list, and
    // the link thread reporting: the report only needs the unit-list lock,
    // which this thread releases below.
    auto report = std::async(std::launch::async, [&] { doc.SetOperationStatus(58072, 3, 100, 20); });
    EXPECT_EQ(report.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    doc.m_csUnits.unlock();
    // The report finishes while the list lock is still held here, so it cannot need that lock. If
    // it did, a thread holding the list lock and waiting for the unit list could block the link
    // thread.
    EXPECT_EQ(report.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The unit-list lock is taken back because unitsLock will release it at the end of the test,
    // and a mutex may be unlocked only by a thread that holds it.
    doc.m_csUnits.lock();
    const auto status = doc.GetOperationStatus();
    EXPECT_EQ(status.textId, 58072u);
    EXPECT_EQ(status.address, 3);
    EXPECT_EQ(status.value1, 100);
    // The document starts with two client slots, and the status must be flagged as changed for
    // both.
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_STATUS));
    EXPECT_TRUE(doc.GetClientMask(1) & (1u << DOCSECT_STATUS));
}

TEST_F(SetDocTest, AChangeReachesTheFileAfterTheNextWorkerCycle) {
    const std::string path = SavedSet<CGKavrelSetDoc, CGControlUnit>("c.gsf");
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.m_nPeriodActual = 10;
    doc.SetModifiedFlag(true);
    const auto changed = std::chrono::steady_clock::now();
    // The application's once-a-second idle call; with the 5-second worker
    // cycle the save is served within about 6 seconds of the change.
    ASSERT_TRUE(WaitFor([&] {
        if (doc.DoPendingAutoSave()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(990));
        return false;
    }));
    // The lower limit proves that the save waited for a worker pass instead of following the
    // change at once. 4 seconds against a cycle of 5 leaves room for the time that passed between
    // opening the set and changing it.
    EXPECT_GE(std::chrono::steady_clock::now() - changed, std::chrono::milliseconds(4000));
    CGKavrelSetDoc check(&host);
    ASSERT_TRUE(check.OnOpenDocument(path));
    EXPECT_EQ(check.m_nPeriodActual, 10u);
    check.OnCloseDocument();
    doc.OnCloseDocument();
}

TEST_F(SetDocTest, ConnectionMasksStartWithLinkAndStatusAndFollowTheSlotCount) {
    CKavrelSetDoc doc(&host);
    auto* unit = new CControlUnit;
    doc.AddUnit(0, unit);
    ASSERT_EQ(doc.GetClientCount(), 2);
    EXPECT_EQ(doc.GetClientMask(1), kNewClientDocMask);
    // Connection 1 loses both of its starting bits. The call for all connections then gives each
    // the groups bit: connection 0 has the starting mask plus groups, connection 1 groups alone.
    doc.SetClientFlag(1, DOCSECT_LINK, FALSE, FALSE);
    doc.SetClientFlag(1, DOCSECT_STATUS, FALSE, FALSE);
    doc.SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
    EXPECT_EQ(doc.GetClientMask(0), kNewClientDocMask | (1u << DOCSECT_GROUPS));
    EXPECT_EQ(doc.GetClientMask(1), 1u << DOCSECT_GROUPS);
    doc.SetClientFlag(0, DOCSECT_GROUPS, TRUE, TRUE);  // all but the sender
    doc.SetClientCount(1);
    EXPECT_EQ(doc.GetClientCount(), 1);
    // After shrinking to one slot, index 1 no longer exists and reads as an empty mask, although
    // its groups bit had been set.
    EXPECT_EQ(doc.GetClientMask(1), 0u);
    doc.SetClientCount(3);
    // A slot that appears when the count grows starts with the mask of a new connection.
    EXPECT_EQ(doc.GetClientMask(2), kNewClientDocMask);
    // The units keep client masks of their own, so their slot count has to follow the document's.
    EXPECT_EQ(unit->GetClientCount(), 3);
}
