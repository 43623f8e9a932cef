// The .gsf and .ksf files: byte layout of every supported version, the
// defaults a short version leaves, refused versions, cut and inflated files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"
#include "platform/cp1250.h"

using namespace doctest;

namespace {

using Bytes = std::vector<BYTE>;

// Little-endian field writer for fixtures.
struct Fields {
    Bytes b;
    // The writers return the object itself, so a record can be written as one chain in file order.
    Fields& u8(BYTE v) {
        b.push_back(v);
        return *this;
    }
    Fields& u16(WORD v) {
        // The low byte goes first: version 0x205 becomes 05 02.
        b.push_back(static_cast<BYTE>(v));
        b.push_back(static_cast<BYTE>(v >> 8));
        return *this;
    }
    Fields& u32(DWORD v) {
        // Shifting by 0, 8, 16 and 24 bits puts the lowest byte first: 9600, or 0x2580, is written
        // as 80 25 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
        return *this;
    }
    Fields& str(const std::string& utf8) {
        // Texts are stored as one length byte followed by CP1250 characters. The conversion has to
        // come before the length is taken, since an accented letter has two bytes in UTF-8 but one
        // in CP1250.
        const std::string s = platform::Utf8ToCp1250(utf8);
        u8(static_cast<BYTE>(s.size()));  // fixtures stay below 255 characters
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Fields& raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// Link fields 2 to 17, the same in both families.
struct LinkValues {
    // The members stand in the order in which PutLink writes them. The fixtures fill them by
    // position, so moving a member would shift values silently. An initialiser that stops at band
    // leaves the last three at the defaults given here.
    std::string port = "COM2";
    DWORD baud;
    BYTE dataBits = 8, parity, stopBits;
    DWORD dtr, rts, dsr = 0, cts = 0, reply, before, access, band, transmission = 0, fifo = 1, syncAfter = 1;
};

void PutLink(Fields& f, const LinkValues& v) {
    f.str(v.port).u32(v.baud).u8(v.dataBits).u8(v.parity).u8(v.stopBits).u32(v.dtr).u32(v.rts).u32(v.dsr).u32(v.cts);
    f.u32(v.reply).u32(v.before).u32(v.access).u32(v.band).u32(v.transmission).u32(v.fifo).u32(v.syncAfter);
}

struct GValues {
    // By position: port, 9600 baud, 8 data bits, then six zeros from parity to cts, reply 500,
    // before 5, access 60000 and band 10000.
    LinkValues link{"COM2", 9600, 8, 0, 0, 0, 0, 0, 0, 500, 5, 60000, 10000};
    DWORD periodic = 1;
    BYTE hours = 2;
    int line = -1;
    std::string dial;
    DWORD archActual = 0, logEvents = 0, periodActual = 5, archDesired = 0, archConsumption = 0, periodDesired = 30,
          periodConsumption = 20, archAverage = 0, writeAll = 0;
    // Zero until a test fills in the time that the save is expected to store.
    FILETIME lastSave{};
    DWORD fill = 1, archControl = 0;
};

// Fields 1 to 33 of a .gsf of the given version.
Bytes GsfHead(WORD version, const GValues& v) {
    Fields f;
    f.u16(version);
    PutLink(f, v.link);
    // The fields added in 0x205 stand before those added in 0x204, so the order in the file is not
    // the order of the versions. A 0x204 file goes straight from the link fields to the modem
    // line.
    if (version >= 0x205) f.u32(v.periodic).u8(v.hours);
    // A line of -1 is written as four FF bytes.
    if (version >= 0x204) f.u32(static_cast<DWORD>(v.line)).str(v.dial);
    f.u32(v.archActual).u32(v.logEvents).u32(v.periodActual).u32(v.archDesired).u32(v.archConsumption);
    f.u32(v.periodDesired).u32(v.periodConsumption).u32(v.archAverage).u32(v.writeAll);
    f.u32(v.lastSave.dwLowDateTime).u32(v.lastSave.dwHighDateTime).u32(v.fill).u32(v.archControl);
    return f.b;
}

struct KValues {
    // The older family has its own defaults, such as 300 baud, parity 1 and stop bits 2. The two
    // sets of values must not be exchanged.
    LinkValues link{"COM2", 300, 8, 1, 2, 2, 3, 0, 0, 800, 500, 300000, 76000};
    DWORD periodic = 1;
    BYTE hours = 2;
    DWORD archActual = 0, logEvents = 0, periodActual = 5, archDesired = 0, archConsumption = 0, periodDesired = 30,
          periodConsumption = 5, afterSend = 5, writeAll = 0;
};

Bytes KsfHead(WORD version, const KValues& v) {
    Fields f;
    f.u16(version);
    PutLink(f, v.link);
    // Each condition names the first version that has the field. A 0x108 file thus holds the two
    // periods and afterSend, but neither writeAll nor the periodic sync, which would have stood
    // before them.
    if (version >= 0x112) f.u32(v.periodic).u8(v.hours);
    f.u32(v.archActual).u32(v.logEvents).u32(v.periodActual).u32(v.archDesired).u32(v.archConsumption);
    if (version >= 0x106) f.u32(v.periodDesired).u32(v.periodConsumption);
    if (version >= 0x108) f.u32(v.afterSend);
    if (version >= 0x111) f.u32(v.writeAll);
    return f.b;
}

// The basic program of a new set under key 1 (program record: name, type
// from version 0x200, 24 values, flags).
Bytes BasicProgram(bool withType) {
    // The values come from a default CProgram, so the fixture follows the program's own defaults
    // instead of repeating them. The key goes in front of the record, as a word.
    const CProgram defaults;
    Fields f;
    f.u16(1).str("Základní program");
    // The type is written for .gsf records and left out for .ksf ones, so callers pass true and
    // false accordingly.
    if (withType) f.u32(0);
    f.raw(Bytes(defaults.m_abData, defaults.m_abData + kProgramBytes)).u16(PROGRAM_BASIC);
    return f.b;
}

FILETIME FileTimeOf(const SYSTEMTIME& t) {
    FILETIME ft{};
    platform::SystemTimeToFileTime(t, &ft);
    return ft;
}

// The left side is taken by value and extended, so several parts can be chained into one file
// image.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three empty counts of two bytes each, for units, groups and programs, in that order.
const Bytes kNoRecords{0, 0, 0, 0, 0, 0};

class SetFileTest : public DocTest {};

}  // namespace

TEST_F(SetFileTest, NewSetsAreWrittenAsTheFieldTablesSayAndReadBackByteForByte) {
    {
        CGKavrelSetDoc doc(&host);
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(Path("Dum.gsf")));
        GValues v;
        // The save stores the current time in the file. The expected value is the time the test's
        // clock stands at, which makes a comparison byte for byte possible.
        v.lastSave = FileTimeOf(MakeSystemTime(2026, 3, 10, 10, 15));
        // Between the settings and the record stand the three counts: no units, no groups and 01
        // 00 for one program.
        const Bytes expected = GsfHead(GSF_VERSION, v) + Bytes{0, 0, 0, 0, 1, 0} + BasicProgram(true);
        EXPECT_EQ(ReadBytes(Path("Dum.gsf")), expected);
        doc.OnCloseDocument();

        // A second document reads the file and writes it under another name. Equal bytes show that
        // no field is lost or altered by loading.
        CGKavrelSetDoc again(&host);
        ASSERT_TRUE(again.OnOpenDocument(Path("Dum.gsf")));
        EXPECT_TRUE(again.m_bConfigured);
        ASSERT_TRUE(again.OnSaveDocument(Path("Dum2.gsf")));
        EXPECT_EQ(ReadBytes(Path("Dum2.gsf")), expected);
        again.OnCloseDocument();
    }
    {
        CKavrelSetDoc doc(&host);
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(Path("Dum.ksf")));
        const Bytes expected = KsfHead(KSF_VERSION, KValues{}) + Bytes{0, 0, 0, 0, 1, 0} + BasicProgram(false);
        EXPECT_EQ(ReadBytes(Path("Dum.ksf")), expected);
        doc.OnCloseDocument();

        CKavrelSetDoc again(&host);
        ASSERT_TRUE(again.OnOpenDocument(Path("Dum.ksf")));
        ASSERT_TRUE(again.OnSaveDocument(Path("Dum2.ksf")));
        EXPECT_EQ(ReadBytes(Path("Dum2.ksf")), expected);
        again.OnCloseDocument();
    }
    EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(SetFileTest, AnEmptySetIsTheSettingsAndThreeZeroCounts) {
    // OnNewDocument is not called here, so the set has no basic program and the program count is
    // zero as well.
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnSaveDocument(Path("e.gsf")));
    GValues v;
    v.lastSave = FileTimeOf(MakeSystemTime(2026, 3, 10, 10, 15));
    EXPECT_EQ(ReadBytes(Path("e.gsf")), GsfHead(GSF_VERSION, v) + kNoRecords);
}

TEST_F(SetFileTest, EveryGsfVersionLoadsWithTheDefaultsItLacksAndSavesAsTheCurrentOne) {
    GValues stored;
    // Each of these link values differs from the family's default, so a field that is skipped or
    // left at its default shows up in the comparison.
    stored.link = {"COM10", 19200, 7, 2, 1, 1, 4, 1, 1, 250, 7, 90000, 20000, 2, 0, 0};
    stored.periodic = 0;
    stored.hours = 6;
    stored.line = 3;
    stored.dial = "123456@99";
    stored.archActual = 1;
    stored.periodActual = 10;
    stored.archConsumption = 1;
    stored.periodDesired = 60;
    stored.periodConsumption = 15;
    stored.archAverage = 1;
    stored.fill = 0;
    stored.archControl = 1;
    stored.lastSave = FileTimeOf(MakeSystemTime(2026, 3, 1, 8, 0));
    for (WORD version : {WORD{0x203}, WORD{0x204}, WORD{0x205}}) {
        SCOPED_TRACE(version);
        WriteBytes(Path("v.gsf"), GsfHead(version, stored) + kNoRecords);
        CGKavrelSetDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(Path("v.gsf")));
        // Expected is the stored set with the missing fields put back to defaults: 0x203 lacks the
        // modem and sync fields, 0x204 only the sync fields, and 0x205 nothing.
        GValues expected = stored;
        if (version < 0x205) {
            expected.periodic = 1;
            expected.hours = 2;
        }
        if (version < 0x204) {
            expected.line = -1;
            expected.dial.clear();
        }
        EXPECT_EQ(doc.m_bPeriodicSync, static_cast<BOOL>(expected.periodic));
        EXPECT_EQ(doc.m_nSyncPeriodHours, expected.hours);
        EXPECT_EQ(doc.m_nModemLine, expected.line);
        EXPECT_EQ(doc.m_strModemDial, expected.dial);
        EXPECT_EQ(doc.m_strPort, "COM10");
        EXPECT_EQ(doc.m_nPeriodConsumption, 15u);
        EXPECT_TRUE(doc.m_bConfigured);
        // The save time held in the file is not carried over; saving replaces it with the time of
        // the test's clock.
        expected.lastSave = FileTimeOf(MakeSystemTime(2026, 3, 10, 10, 15));
        ASSERT_TRUE(doc.OnSaveDocument(Path("out.gsf")));
        // Whatever version was read, the output has the current version number and all fields of
        // that layout.
        EXPECT_EQ(ReadBytes(Path("out.gsf")), GsfHead(GSF_VERSION, expected) + kNoRecords);
        doc.OnCloseDocument();
    }
    EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(SetFileTest, EveryKsfVersionLoadsWithTheDefaultsItLacksAndSavesAsTheCurrentOne) {
    KValues stored;
    // The order is the same as in the other family: COM3, 2400 baud, 8 data bits and so on to
    // syncAfter, which is 0 here.
    stored.link = {"COM3", 2400, 8, 0, 0, 1, 1, 0, 1, 50, 5, 200000, 50000, 1, 1, 0};
    stored.periodic = 0;
    stored.hours = 4;
    stored.archDesired = 1;
    stored.periodDesired = 15;
    stored.periodConsumption = 60;
    stored.afterSend = 0;
    stored.writeAll = 1;
    // The steps at which a field was added, with 0x105 as the shortest layout. Testing just at a
    // step shows whether the reader compares with the right version.
    for (WORD version : {WORD{0x105}, WORD{0x106}, WORD{0x108}, WORD{0x111}, WORD{0x112}}) {
        SCOPED_TRACE(version);
        WriteBytes(Path("v.ksf"), KsfHead(version, stored) + kNoRecords);
        CKavrelSetDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(Path("v.ksf")));
        KValues expected = stored;
        if (version < 0x106) {
            expected.periodDesired = 30;
            expected.periodConsumption = 5;
        }
        // A 0x108 file holds the field, so its stored 0 must survive. Only a shorter file takes
        // the default 5.
        if (version < 0x108) expected.afterSend = 5;
        if (version < 0x111) expected.writeAll = 0;
        if (version < 0x112) {
            expected.periodic = 1;
            expected.hours = 2;
        }
        EXPECT_EQ(doc.m_nPeriodDesired, expected.periodDesired);
        EXPECT_EQ(doc.m_nPeriodConsumption, expected.periodConsumption);
        EXPECT_EQ(doc.m_nDelayAfterSend, expected.afterSend);
        EXPECT_EQ(doc.m_bWriteAllOnOpen, static_cast<BOOL>(expected.writeAll));
        EXPECT_EQ(doc.m_bPeriodicSync, static_cast<BOOL>(expected.periodic));
        ASSERT_TRUE(doc.OnSaveDocument(Path("out.ksf")));
        EXPECT_EQ(ReadBytes(Path("out.ksf")), KsfHead(KSF_VERSION, expected) + kNoRecords);
        doc.OnCloseDocument();
    }
}

TEST_F(SetFileTest, UnitsGroupsAndProgramsGoRoundInListAndKeyOrder) {
    {
        CGKavrelSetDoc doc(&host);
        // Address 7 is added before 3, so a list sorted by address would show up when position 0
        // is checked below.
        for (WORD a : {WORD{7}, WORD{3}}) {
            auto* unit = new CGControlUnit;
            unit->m_wAddress = a;
            unit->m_strName = "Jednotka " + std::to_string(a);
            ASSERT_TRUE(doc.AddUnit(0xFFFF, unit));
        }
        {
            std::lock_guard lock(doc.m_csLists);
            // Insert makes the new record the current one, and the next two lines fill it in. Key
            // 5 is not the first free one, so the key has to be read from the file, not counted
            // anew.
            doc.m_groups.Insert(5);
            doc.m_groups.Current()->m_strName = "Přízemí";
            doc.m_groups.Current()->m_nDeviceType = DEVTYPE_ROOM;
        }
        doc.AddProgram(PROGTYPE_PERIODS, nullptr, nullptr);
        doc.m_bSyncAfterConnect = FALSE;  // opening would ask the units for the time
        ASSERT_TRUE(doc.OnSaveDocument(Path("u.gsf")));
    }
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(Path("u.gsf")));
    EXPECT_EQ(doc.GetUnitCount(), 2u);
    EXPECT_EQ(doc.GetUnitByIndex(0)->m_wAddress, 7);
    EXPECT_EQ(doc.GetUnitByIndex(1)->m_strName, "Jednotka 3");
    EXPECT_EQ(doc.GetUnitByAddress(3), doc.GetUnitByIndex(1));
    {
        std::lock_guard lock(doc.m_csLists);
        ASSERT_NE(doc.m_groups.Find(5), nullptr);
        EXPECT_EQ(doc.m_groups.Find(5)->m_strName, "Přízemí");
        EXPECT_EQ(doc.m_groups.Find(5)->m_nDeviceType, DEVTYPE_ROOM);
        ASSERT_NE(doc.m_programs.Find(1), nullptr);
        EXPECT_EQ(doc.m_programs.Find(1)->m_dwType, static_cast<DWORD>(PROGTYPE_PERIODS));
    }
    ASSERT_TRUE(doc.OnSaveDocument(Path("u2.gsf")));
    // Writing the loaded set again gives the same bytes, so neither opening nor loading altered a
    // stored value.
    EXPECT_EQ(ReadBytes(Path("u2.gsf")), ReadBytes(Path("u.gsf")));
    doc.OnCloseDocument();
}

TEST_F(SetFileTest, UnknownVersionsOpenEmptyWithTheMessageAndAreNeverSavedOver) {
    struct Case {
        bool g;
        WORD version;
    };
    // The first version above and the last one below the supported range of each family: 0x203 to
    // 0x205 for .gsf and 0x105 to 0x112 for .ksf.
    for (const Case& c : {Case{true, 0x206}, Case{true, 0x202}, Case{false, 0x104}, Case{false, 0x113}}) {
        SCOPED_TRACE(c.version);
        // Each case has its own host, so the recorded boxes belong to one file. It is declared
        // before the document, which holds a pointer to it and so must be destroyed first.
        FakeHost local;
        std::unique_ptr<CUnitSetDocBase> doc;
        Bytes file;
        if (c.g) {
            doc = std::make_unique<CGKavrelSetDoc>(&local);
            file = GsfHead(GSF_VERSION, GValues{});
        } else {
            doc = std::make_unique<CKavrelSetDoc>(&local);
            file = KsfHead(KSF_VERSION, KValues{});
        }
        // Only the two version bytes are replaced and the rest stays a valid current file, so the
        // refusal can come from nothing but the number: 0x206 is written as 06 02.
        file[0] = static_cast<BYTE>(c.version);
        file[1] = static_cast<BYTE>(c.version >> 8);
        file = file + kNoRecords;
        const std::string path = Path(c.g ? "new.gsf" : "new.ksf");
        WriteBytes(path, file);
        // Opening succeeds, unlike with a damaged file, but the document is left untitled. Without
        // a path the automatic save has nothing to write over.
        ASSERT_TRUE(doc->OnOpenDocument(path));
        ASSERT_EQ(local.BoxTexts(), std::vector<UINT>{IDS_DOC_UNKNOWN_FORMAT});
        EXPECT_EQ(local.Boxes()[0].caption, IDS_DOC_ERROR);
        EXPECT_EQ(local.Boxes()[0].flags, static_cast<UINT>(MB_ICONHAND));
        EXPECT_FALSE(doc->m_bConfigured);
        EXPECT_TRUE(doc->IsUntitled());
        EXPECT_EQ(doc->m_strName, "new");
        // Modified flag, worker pass and save request are tried in the usual order, and the file
        // must still be unchanged after closing.
        doc->SetModifiedFlag(true);
        doc->RunWorkerPass(false);
        EXPECT_FALSE(doc->DoPendingAutoSave());
        doc->OnCloseDocument();
        EXPECT_EQ(ReadBytes(path), file);
    }
}

TEST_F(SetFileTest, AnEmptyFileOpensAsAnEmptySetWithoutAMessage) {
    // A length of zero is a case of its own: it opens with the default settings, such as 300 baud,
    // while a file with even one byte must be complete.
    WriteBytes(Path("zero.ksf"), {});
    CKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(Path("zero.ksf")));
    EXPECT_TRUE(host.Boxes().empty());
    EXPECT_FALSE(doc.m_bConfigured);
    EXPECT_EQ(doc.GetUnitCount(), 0u);
    EXPECT_EQ(doc.m_nBaudRate, 300u);
    doc.OnCloseDocument();
}

TEST_F(SetFileTest, AFileCutShortIsRefusedWholeWithTheReadError) {
    {
        CGKavrelSetDoc doc(&host);
        auto* unit = new CGControlUnit;
        unit->m_wAddress = 4;
        doc.AddUnit(0, unit);
        std::lock_guard lock(doc.m_csLists);
        doc.m_groups.Insert(1);
        doc.AddProgram(PROGTYPE_HOURS, nullptr, nullptr);
        // The rate differs from the default 9600, so a setting left over from a half-read file
        // would be noticed.
        doc.m_nBaudRate = 1200;
        ASSERT_TRUE(doc.OnSaveDocument(Path("full.gsf")));
    }
    const Bytes full = ReadBytes(Path("full.gsf"));
    ASSERT_GT(full.size(), 200u);
    // The settings take 120 bytes here, so cutting at each length up to 160 goes through every
    // settings field and on into the records. After that, steps of 29 bytes are enough. Length 0
    // is left out because an empty file is accepted.
    for (std::size_t cut = 1; cut < full.size(); cut += (cut < 160 ? 1 : 29)) {
        SCOPED_TRACE(cut);
        WriteBytes(Path("cut.gsf"), Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        FakeHost local;
        CGKavrelSetDoc doc(&local);
        EXPECT_FALSE(doc.OnOpenDocument(Path("cut.gsf")));
        EXPECT_EQ(local.BoxTexts(), std::vector<UINT>{IDS_DOC_BAD_FILE});
        // The refusal covers the whole file: the units are gone, and the rate is the default 9600
        // even where the cut file still held the stored 1200.
        EXPECT_EQ(doc.GetUnitCount(), 0u);
        EXPECT_EQ(doc.m_nBaudRate, 9600u);
        EXPECT_FALSE(doc.m_bConfigured);
        EXPECT_FALSE(doc.IsWorkerRunning());
    }
}

TEST_F(SetFileTest, CountsBeyondWhatTheFileHoldsAreRefusedBeforeAnythingIsMade) {
    // Taken before the loop, so that units alive elsewhere do not disturb the comparison.
    const int before = CGControlUnit::GetLivingCount();
    // Each tail claims 65535 records in a different list: units with nothing behind the count,
    // groups with only three bytes following, and programs with none. The zero counts in front
    // lead the reader to the list in question.
    for (const Bytes& tail : {Bytes{0xFF, 0xFF}, Bytes{0, 0, 0xFF, 0xFF, 1, 2, 3}, Bytes{0, 0, 0, 0, 0xFF, 0xFF}}) {
        WriteBytes(Path("big.gsf"), GsfHead(GSF_VERSION, GValues{}) + tail);
        FakeHost local;
        CGKavrelSetDoc doc(&local);
        EXPECT_FALSE(doc.OnOpenDocument(Path("big.gsf")));
        EXPECT_EQ(local.BoxTexts(), std::vector<UINT>{IDS_DOC_BAD_FILE});
        // Checked while the document still exists, so the destructor cannot have cleaned up units
        // it had taken in.
        EXPECT_EQ(CGControlUnit::GetLivingCount(), before);
    }
    WriteBytes(Path("big.ksf"), KsfHead(KSF_VERSION, KValues{}) + Bytes{0xFF, 0xFF});
    FakeHost local;
    CKavrelSetDoc doc(&local);
    EXPECT_FALSE(doc.OnOpenDocument(Path("big.ksf")));
    EXPECT_EQ(local.BoxTexts(), std::vector<UINT>{IDS_DOC_BAD_FILE});
}

TEST_F(SetFileTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    CKavrelSetDoc doc(&host);
    doc.SetModifiedFlag(true);
    // The folder does not exist, so the file cannot be created.
    EXPECT_FALSE(doc.OnSaveDocument(Path("no-such-folder/x.ksf")));
    EXPECT_EQ(host.BoxTexts(), std::vector<UINT>{IDS_DOC_SAVE_FAILED});
    // A failed save must leave the modified flag set, or the changes would pass for saved and be
    // lost at closing.
    EXPECT_TRUE(doc.IsModified());
}
