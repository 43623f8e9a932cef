/*
 * Tests the settings file from both ends: values are written with WriteConfig and read with
 * ReadConfig, and the plain bytes in between are compared or edited. Each fixture test works in
 * its own temporary program folder, where the first ReadConfig finds no file and so marks the
 * record changed, which lets the next WriteConfig write. MakeReference builds a record together
 * with the bytes expected for it, independently of the program's field list. SettingsRanges reuses
 * that record to check, one field at a time, which values survive a reading.
 */
#include "foundation/settings/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/byte_stream.h"
#include "platform/atomic_file.h"
#include "platform/program_folder.h"
#include "foundation/settings/password_hash.h"

namespace {

class SettingsFile : public testing::Test {
protected:
    // ReadConfig and WriteConfig take no path, so the program folder itself is pointed at a fresh
    // directory.
    void SetUp() override {
        // Must be a writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/zolvanta-settings-XXXXXX";
        dir_ = mkdtemp(tmpl);
        platform::SetProgramFolder(dir_);
        ResetSettingsToDefaults(s);
    }
    void TearDown() override {
        // The file goes first, since rmdir removes only an empty directory. When a test wrote no
        // file, this call merely fails.
        unlink(Path().c_str());
        rmdir(dir_.c_str());
        ResetSettingsToDefaults(s);
    }
    std::string Path() const { return dir_ + "/Zolvanta.cfg"; }
    // The plain field bytes of the file as it stands.
    std::string Plain() {
        // Uses EXPECT rather than ASSERT because the function returns a value, and ASSERT needs a
        // void function.
        CByteStream stream(FALSE, FALSE, 1024);
        EXPECT_TRUE(stream.LoadFromFile(Path().c_str(), TRUE));
        return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetLength());
    }
    // Wraps edited field bytes in the container again, so that ReadConfig accepts them. A failing
    // ASSERT here leaves just this helper; the calling test runs on.
    void SavePlain(const std::string& plain) {
        CByteStream stream;
        stream.Write(plain.data(), 1, static_cast<UINT>(plain.size()));
        ASSERT_TRUE(stream.SaveToFile(Path().c_str(), TRUE));
    }
    std::string dir_;
    ::Settings s;
};

// Fields 0 to 59 of a file with empty strings: font 60, colour and switches,
// the reserved blocks, strings of 2 bytes each, the two 16-bit fields.
constexpr std::size_t kOffsetOfColumnWidths = 296;

}  // namespace

TEST_F(SettingsFile, MissingFileGivesDefaultsAndACompleteFileAtExit) {
    EXPECT_EQ(ReadConfig(s), ConfigReadResult::Missing);
    EXPECT_STREQ(s.logFont.lfFaceName, "Arial");
    EXPECT_EQ(s.logFont.lfCharSet, 238);
    EXPECT_EQ(s.logFont.lfHeight, -12);
    EXPECT_EQ(s.crText, 0u);
    EXPECT_EQ(s.nNetPort, 34567);
    EXPECT_EQ(s.nNetFunction, 0);
    EXPECT_EQ(s.anColumnWidth[15], -1);
    // A missing file counts as a change; without this flag the WriteConfig below would write
    // nothing.
    EXPECT_TRUE(s.bConfigDirty);
    ASSERT_TRUE(WriteConfig(s));

    const std::string plain = Plain();
    // 296 bytes of fields 0 to 59, 16 widths of 4 bytes, a 2-byte length and the 9 characters of
    // the default client list: 371 in all.
    EXPECT_EQ(plain.size(), kOffsetOfColumnWidths + 16 * 4 + 2 + 9);
    // Field 58, the port, sits just before field 59 and the column widths.
    EXPECT_EQ(static_cast<BYTE>(plain[kOffsetOfColumnWidths - 6]), 34567 & 0xFF);
    EXPECT_EQ(plain.substr(plain.size() - 9), "127.0.0.1");

    ResetSettingsToDefaults(s);
    // Moved off the default, so that 34567 afterwards can only have come from the file.
    s.nNetPort = 1;
    EXPECT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
    EXPECT_EQ(s.nNetPort, 34567);
    EXPECT_FALSE(s.bConfigDirty);
}

TEST_F(SettingsFile, RoundTripKeepsReservedBytesAndValues) {
    // Finds no file, which sets bConfigDirty; the fields below are assigned directly and would not
    // set it themselves.
    ReadConfig(s);
    s.nGraphSize = 12;
    s.strBackgroundFile = "/home/operátor/pozadí.bmp";
    s.anColumnWidth[3] = 120;
    s.dNetClientLimit = 4.0;
    ASSERT_TRUE(WriteConfig(s));
    std::string plain = Plain();
    // A reserved 4-byte field (no. 12) with bytes of an earlier run.
    const std::size_t reserved12 = 60 + 4 + 4 * 5 + 12 + 4 + 8;
    // Offset 108: font 60, colour 4, four switches and the graph size 20, three panes 12, the join
    // switch 4, and reserved field 11 with 8 bytes. It holds because no string comes before it.
    std::memcpy(&plain[reserved12], "\x11\x22\x33\x44", 4);
    SavePlain(plain);

    ResetSettingsToDefaults(s);
    ASSERT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
    EXPECT_EQ(s.nGraphSize, 12);
    EXPECT_EQ(s.strBackgroundFile, "/home/operátor/pozadí.bmp");
    EXPECT_EQ(s.anColumnWidth[3], 120);
    EXPECT_EQ(s.dNetClientLimit, 4.0);
    // Loading left the record unchanged, so the write has to be forced; otherwise the comparison
    // below would look at the file that SavePlain left.
    s.bConfigDirty = true;
    ASSERT_TRUE(WriteConfig(s));
    // Covers every byte, so the four reserved ones must have passed through the record unaltered.
    EXPECT_EQ(Plain(), plain);
}

TEST_F(SettingsFile, ShortFileKeepsDefaultsAndIsWrittenOnlyWhenChanged) {
    ReadConfig(s);
    // Both changed fields lie behind the cut made below, so their values must be gone after the
    // reading.
    s.anColumnWidth[0] = 77;
    s.strPermittedClients = "10.0.0.0/8";
    WriteConfig(s);
    const std::string plain = Plain();
    // 296 is the right place to cut only while the strings in fields 0 to 59 are empty, as they
    // are by default; a longer string would move the boundary.
    SavePlain(plain.substr(0, kOffsetOfColumnWidths));  // ends after field 59
    // The raw file is kept, container included, so that any rewriting would show and not merely a
    // change in the fields.
    const std::string shortFile = [&] {
        std::string d;
        platform::ReadWholeFile(Path(), &d);
        return d;
    }();

    ResetSettingsToDefaults(s);
    // Ending early is not damage: the fields present are taken, the others keep their defaults,
    // and the record is not marked changed.
    ASSERT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
    EXPECT_EQ(s.anColumnWidth[0], -1);
    EXPECT_EQ(s.strPermittedClients, kDefaultPermittedClients);
    // Returns true although nothing is written, since having nothing to save is no failure.
    ASSERT_TRUE(WriteConfig(s));
    std::string after;
    platform::ReadWholeFile(Path(), &after);
    EXPECT_EQ(after, shortFile);  // nothing changed: not written
}

TEST_F(SettingsFile, DamagedFileIsTreatedAsMissing) {
    ReadConfig(s);
    s.nGraphSize = 9;
    WriteConfig(s);
    std::string file;
    platform::ReadWholeFile(Path(), &file);
    // XOR flips one bit of the stored bytes whatever their value, so the file is certain to differ
    // and the container's check has to notice it.
    file[10] = static_cast<char>(file[10] ^ 0x40);
    platform::WriteFileAtomic(Path(), file);
    ResetSettingsToDefaults(s);
    EXPECT_EQ(ReadConfig(s), ConfigReadResult::Missing);
    // 7 is the default. The 9 in the damaged file must not get through, even in part.
    EXPECT_EQ(s.nGraphSize, 7);
    EXPECT_TRUE(s.bConfigDirty);
}

TEST_F(SettingsFile, OutOfRangeValuesFallBackToDefaults) {
    ReadConfig(s);
    s.nArchWindow = 0;
    s.nArchGraph1Kind = 9;
    s.afSetFramePane[1] = 0.0f;
    s.dNetClientLimit = 1e9;
    s.nNetPort = 0;
    // Neither 0 nor 1. The TRUE expected below is the default of this switch, not 5 turned into 1.
    s.bJoinDays = 5;
    // Fills all 32 bytes and leaves no NUL. Reading must put one in the last place, which gives
    // the length 31 expected below.
    std::memset(s.logFont.lfFaceName, 'x', sizeof s.logFont.lfFaceName);
    WriteConfig(s);
    ResetSettingsToDefaults(s);
    ReadConfig(s);
    EXPECT_EQ(s.nArchWindow, 480);
    EXPECT_EQ(s.nArchGraph1Kind, 0);
    EXPECT_EQ(s.afSetFramePane[1], 5.0f);
    EXPECT_EQ(s.dNetClientLimit, 1.0);
    EXPECT_EQ(s.nNetPort, 34567);
    EXPECT_EQ(s.bJoinDays, TRUE);
    EXPECT_EQ(std::strlen(s.logFont.lfFaceName), 31u);
}

TEST_F(SettingsFile, PasswordIsKeptOnlyAsAHash) {
    ReadConfig(s);
    EXPECT_FALSE(HasAdminPassword(s));
    // With no password set, an empty entry must not count as a match.
    EXPECT_FALSE(CheckAdminPassword(s, ""));
    SetAdminPassword(s, "Tajné heslo");
    WriteConfig(s);
    // Searches for the ASCII part alone, so the result does not depend on how the accented letter
    // is encoded.
    EXPECT_EQ(Plain().find("Tajn"), std::string::npos);
    ResetSettingsToDefaults(s);
    ReadConfig(s);
    EXPECT_TRUE(CheckAdminPassword(s, "Tajné heslo"));
    EXPECT_FALSE(CheckAdminPassword(s, "tajné heslo"));
    EXPECT_FALSE(CheckAdminPassword(s, ""));

    // An older file with the password in the clear (Windows-1250).
    s.strAdminPassword = "star\xE9";  // "staré"
    s.bConfigDirty = true;
    WriteConfig(s);
    ResetSettingsToDefaults(s);
    ReadConfig(s);
    EXPECT_TRUE(settings::IsPasswordHash(s.strAdminPassword));
    // Reading replaced the clear text by a hash in memory only. The flag makes sure that the file
    // is written again without the clear text.
    EXPECT_TRUE(s.bConfigDirty);
    // Here the é is two bytes in UTF-8, while the file held the single byte E9. They match only if
    // both are brought to one encoding before hashing.
    EXPECT_TRUE(CheckAdminPassword(s, "staré"));
}

TEST(PasswordHash, FormAndChecks) {
    // A fixed salt and a low round count make the result repeatable and quick to compute.
    const std::string hash = settings::HashPasswordWith("abc", "0123456789abcdef", 1000);
    EXPECT_EQ(hash.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(settings::CheckPassword("abc", hash));
    EXPECT_FALSE(settings::CheckPassword("abd", hash));
    // Text that is not in hash form matches nothing, not even itself, so a stored clear password
    // can never be accepted by plain comparison.
    EXPECT_FALSE(settings::CheckPassword("abc", "abc"));
    // A round count of zero is refused, although the prefix is right.
    EXPECT_FALSE(settings::CheckPassword("abc", "pbkdf2-sha256$0$00$00"));
    EXPECT_NE(settings::HashPassword("abc"), settings::HashPassword("abc"));  // salted
    // Empty stays empty, which is how the record says that no password is set.
    EXPECT_TRUE(settings::HashPassword("").empty());

    // A hash from a peer is taken only with about as many rounds as this
    // program writes.
    const std::string salt = "$0123456789abcdef0123456789abcdef$" + std::string(64, '0');
    // The cost of a check grows with the rounds. 400000 is the last count taken and 400001 the
    // first refused; at the low end just 0 is refused.
    const std::pair<const char*, bool> rounds[] = {{"1", true}, {"200000", true}, {"400000", true},
                                                   {"400001", false}, {"10000000", false}, {"0", false}};
    for (auto [count, taken] : rounds)
        EXPECT_EQ(settings::IsPasswordHash(std::string("pbkdf2-sha256$") + count + salt), taken) << count;
}

namespace {

// The file's fields as bytes, written one by one in the order of the
// settings file's table, independently of the program's own field list.
class Layout {
public:
    void Bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
    void Fill(std::size_t n, BYTE b) { out.append(n, static_cast<char>(b)); }
    // The type decides how many bytes are written, so callers name it wherever the argument's own
    // type might have another width than the file's field.
    template <class T>
    void Le(T v) {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof b);  // the machine is little-endian, as the file
        Bytes(b, sizeof b);
    }
    // The length counts bytes of the encoded text, not characters, and no NUL follows.
    // "/data/pozad\xED.bmp" is 16 bytes and is written as 10 00 and then the text; in UTF-8 it
    // would be 17. A WORD length allows at most 65535 bytes.
    void Counted(const std::string& bytes) {
        Le<WORD>(static_cast<WORD>(bytes.size()));
        out += bytes;
    }
    std::string out;
};

// Every field of the record set apart from its neighbours. The switches
// take bit `bit` of their place among the switches, so that over the runs
// for bits 0 to 4 any two switches differ at least once.
struct Reference {
    ::Settings record;
    std::string file;
};

// Fills the record and appends the same values to the layout in step, so the order of statements
// is the order of the file; moving one moves its bytes. The values have to lie inside the accepted
// ranges, or reading would replace them by defaults.
Reference MakeReference(int bit) {
    Reference r;
    ::Settings& s = r.record;
    Layout f;
    int place = 0;
    // Places count from 1 to 17, so five bits tell them apart. The join switch is place 5, binary
    // 00101: it is on in the runs for bits 0 and 2 and off in the others.
    auto sw = [&](BOOL& field) {
        field = (++place >> bit) & 1;
        f.Le<std::int32_t>(field);
    };
    // Makes the bytes depend on both field number and position: field 11 becomes 0B 1B 2B and so
    // on up to 7B. A shifted or swapped block therefore shows.
    auto reserved = [&](BYTE* field, std::size_t n, BYTE no) {
        for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<BYTE>(no + 16 * i);
        f.Bytes(field, n);
    };

    LOGFONT& lf = s.logFont;  // 0
    // The file holds all 32 bytes of the face name, so the ones after its NUL need a known value
    // too.
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -15;
    lf.lfWidth = 6;
    lf.lfEscapement = 900;
    lf.lfOrientation = 450;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 1;
    lf.lfCharSet = 238;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 5;
    lf.lfPitchAndFamily = 0x22;
    // The literal is split because the e of "esky" is a hex digit and would otherwise be read as
    // part of the escape.
    std::strcpy(lf.lfFaceName, "Tahoma \xE8" "esky");  // Windows-1250 "č"
    // Written member by member rather than as one block, so the layout of the struct is tested
    // too: 5 times 4 bytes, 8 single bytes and 32 for the name make 60.
    for (std::int32_t v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight}) f.Le(v);
    for (BYTE v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        f.Le(v);
    f.Bytes(lf.lfFaceName, 32);
    s.crText = 0x00C0FFEE;  // 1
    f.Le<DWORD>(s.crText);
    sw(s.bShowTemperatureBars);  // 2-5
    sw(s.bShowProgramGraph);
    sw(s.bShowProgramTable);
    sw(s.bShowPositionColumn);
    s.nGraphSize = 11;  // 6
    f.Le<std::int32_t>(s.nGraphSize);
    const float setPanes[3] = {1.5f, 2.25f, 6.75f};  // 7-9
    // The assignment yields the float member itself, so Le writes 4 bytes of exactly what the
    // record holds.
    for (int i = 0; i < 3; ++i) f.Le(s.afSetFramePane[i] = setPanes[i]);
    sw(s.bJoinDays);  // 10
    reserved(s.reserved.f11, 8, 11);
    for (int i = 0; i < 5; ++i) reserved(s.reserved.f12to16[i], 4, static_cast<BYTE>(12 + i));
    s.reserved.f17 = "vyhrazeno 17";
    f.Counted(s.reserved.f17);
    for (int i = 0; i < 2; ++i) reserved(s.reserved.f18to19[i], 8, static_cast<BYTE>(18 + i));
    f.Le(s.afArchFramePane[0] = 7.5f);  // 20-21
    f.Le(s.afArchFramePane[1] = 0.75f);
    s.nArchWindow = 1440;  // 22
    f.Le<std::int32_t>(s.nArchWindow);
    sw(s.bArchAutoRange);  // 23-25
    sw(s.bArchThickLines);
    sw(s.bArchSyncScroll);
    s.nArchGraph1Kind = 3;  // 26-28
    s.nArchGraph2Kind = 4;
    s.nArchConsumptionMode = 2;
    for (int v : {s.nArchGraph1Kind, s.nArchGraph2Kind, s.nArchConsumptionMode}) f.Le<std::int32_t>(v);
    // The record holds UTF-8 and the file Windows-1250, so the expected bytes are spelled out
    // separately.
    s.strBackgroundFile = "/data/pozadí.bmp";  // 29, Windows-1250 in the file
    f.Counted("/data/pozad\xED.bmp");
    s.nBackgroundMode = 1;  // 30
    f.Le<std::int32_t>(s.nBackgroundMode);
    sw(s.bArchiveBackground);  // 31-32
    sw(s.bUseOwnFont);
    reserved(s.reserved.f33, 4, 33);
    reserved(s.reserved.f34, 8, 34);
    for (int i = 0; i < 4; ++i) {
        // The plus signs give the four strings the lengths 3, 4, 5 and 6, so an exchange shows in
        // the length as well as in the text.
        s.reserved.f35to38[i] = "r" + std::to_string(35 + i) + std::string(i, '+');
        f.Counted(s.reserved.f35to38[i]);
    }
    for (int i = 0; i < 3; ++i) reserved(s.reserved.f39to41[i], 4, static_cast<BYTE>(39 + i));
    sw(s.bUseTextColor);  // 42-44
    sw(s.bUseBackColor);
    sw(s.bShowParentProgramState);
    s.nDefaultProgramTemp = 23;  // 45
    f.Le<WORD>(s.nDefaultProgramTemp);
    // Has to be a well-formed hash: clear text would be hashed on reading and would mark the
    // record changed, which the test below rules out.
    s.strAdminPassword = settings::HashPasswordWith("heslo", "0123456789abcdef", 1000);  // 46
    f.Counted(s.strAdminPassword);
    s.reserved.f47to48[0] = "r47";
    s.reserved.f47to48[1] = "r48 jiný";
    f.Counted(s.reserved.f47to48[0]);
    f.Counted("r48 jin\xFD");
    s.reserved.f47to48[1] = "r48 jin\xFD";  // reserved strings are bytes, kept as read
    sw(s.bArchUnitNames);  // 49-50
    sw(s.bShowControlState);
    reserved(s.reserved.f51, 8, 51);
    sw(s.bAutoSelect);  // 52-53
    sw(s.bGridLines);
    s.nAutoSelectTime = 450;  // 54
    f.Le<std::int32_t>(s.nAutoSelectTime);
    f.Le(s.dNetClientLimit = 3.0);  // 55
    // Kept at 0, because 1 and -1 fall back to the default, as SettingsRanges shows.
    s.nNetProtocol = 0;  // 56
    f.Le<std::int32_t>(s.nNetProtocol);
    s.strServerAddress = "srv01:4000";  // 57
    f.Counted(s.strServerAddress);
    s.nNetPort = 4567;  // 58
    f.Le<WORD>(s.nNetPort);
    s.nNetFunction = 1;  // 59
    f.Le<std::int32_t>(s.nNetFunction);
    // The widths run from 40 to 145 in steps of 7, so no two columns share a value.
    for (int i = 0; i < kColumnWidthCount; ++i) f.Le<std::int32_t>(s.anColumnWidth[i] = 40 + 7 * i);  // 60-75
    s.strPermittedClients = "10.0.0.0/8, 192.168.1.5";
    f.Counted(s.strPermittedClients);
    r.file = f.out;
    return r;
}

// Compares field by field with EXPECT, so one run reports each field that differs. bConfigDirty is
// left out on purpose: it is set in the written record and clear in the one read back. A new field
// has to be added here as well.
void ExpectSameSettings(const ::Settings& a, const ::Settings& b) {
    // Comparing raw memory works because LOGFONT has no padding: its members add up to the
    // asserted 60 bytes. The bytes behind the name's NUL are included.
    EXPECT_EQ(std::memcmp(&a.logFont, &b.logFont, sizeof a.logFont), 0);
    EXPECT_EQ(a.crText, b.crText);
    EXPECT_EQ(a.bShowTemperatureBars, b.bShowTemperatureBars);
    EXPECT_EQ(a.bShowProgramGraph, b.bShowProgramGraph);
    EXPECT_EQ(a.bShowProgramTable, b.bShowProgramTable);
    EXPECT_EQ(a.bShowPositionColumn, b.bShowPositionColumn);
    EXPECT_EQ(a.nGraphSize, b.nGraphSize);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.afSetFramePane[i], b.afSetFramePane[i]) << i;
    EXPECT_EQ(a.bJoinDays, b.bJoinDays);
    EXPECT_EQ(std::memcmp(a.reserved.f11, b.reserved.f11, 8), 0);
    EXPECT_EQ(std::memcmp(a.reserved.f12to16, b.reserved.f12to16, sizeof a.reserved.f12to16), 0);
    EXPECT_EQ(a.reserved.f17, b.reserved.f17);
    EXPECT_EQ(std::memcmp(a.reserved.f18to19, b.reserved.f18to19, sizeof a.reserved.f18to19), 0);
    EXPECT_EQ(a.afArchFramePane[0], b.afArchFramePane[0]);
    EXPECT_EQ(a.afArchFramePane[1], b.afArchFramePane[1]);
    EXPECT_EQ(a.nArchWindow, b.nArchWindow);
    EXPECT_EQ(a.bArchAutoRange, b.bArchAutoRange);
    EXPECT_EQ(a.bArchThickLines, b.bArchThickLines);
    EXPECT_EQ(a.bArchSyncScroll, b.bArchSyncScroll);
    EXPECT_EQ(a.nArchGraph1Kind, b.nArchGraph1Kind);
    EXPECT_EQ(a.nArchGraph2Kind, b.nArchGraph2Kind);
    EXPECT_EQ(a.nArchConsumptionMode, b.nArchConsumptionMode);
    EXPECT_EQ(a.strBackgroundFile, b.strBackgroundFile);
    EXPECT_EQ(a.nBackgroundMode, b.nBackgroundMode);
    EXPECT_EQ(a.bArchiveBackground, b.bArchiveBackground);
    EXPECT_EQ(a.bUseOwnFont, b.bUseOwnFont);
    EXPECT_EQ(std::memcmp(a.reserved.f33, b.reserved.f33, 4), 0);
    EXPECT_EQ(std::memcmp(a.reserved.f34, b.reserved.f34, 8), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.reserved.f35to38[i], b.reserved.f35to38[i]) << i;
    EXPECT_EQ(std::memcmp(a.reserved.f39to41, b.reserved.f39to41, sizeof a.reserved.f39to41), 0);
    EXPECT_EQ(a.bUseTextColor, b.bUseTextColor);
    EXPECT_EQ(a.bUseBackColor, b.bUseBackColor);
    EXPECT_EQ(a.bShowParentProgramState, b.bShowParentProgramState);
    EXPECT_EQ(a.nDefaultProgramTemp, b.nDefaultProgramTemp);
    EXPECT_EQ(a.strAdminPassword, b.strAdminPassword);
    EXPECT_EQ(a.reserved.f47to48[0], b.reserved.f47to48[0]);
    EXPECT_EQ(a.reserved.f47to48[1], b.reserved.f47to48[1]);
    EXPECT_EQ(a.bArchUnitNames, b.bArchUnitNames);
    EXPECT_EQ(a.bShowControlState, b.bShowControlState);
    EXPECT_EQ(std::memcmp(a.reserved.f51, b.reserved.f51, 8), 0);
    EXPECT_EQ(a.bAutoSelect, b.bAutoSelect);
    EXPECT_EQ(a.bGridLines, b.bGridLines);
    EXPECT_EQ(a.nAutoSelectTime, b.nAutoSelectTime);
    EXPECT_EQ(a.dNetClientLimit, b.dNetClientLimit);
    EXPECT_EQ(a.nNetProtocol, b.nNetProtocol);
    EXPECT_EQ(a.strServerAddress, b.strServerAddress);
    EXPECT_EQ(a.nNetPort, b.nNetPort);
    EXPECT_EQ(a.nNetFunction, b.nNetFunction);
    for (int i = 0; i < kColumnWidthCount; ++i) EXPECT_EQ(a.anColumnWidth[i], b.anColumnWidth[i]) << i;
    EXPECT_EQ(a.strPermittedClients, b.strPermittedClients);
}

}  // namespace

TEST_F(SettingsFile, FieldsLieInTheTablesOrderAndReadBackOneByOne) {
    for (int bit = 0; bit < 5; ++bit) {
        SCOPED_TRACE(testing::Message() << "switches by bit " << bit);
        Reference ref = MakeReference(bit);
        // Without the flag WriteConfig would skip the writing, and later runs would compare the
        // file of the run before.
        ref.record.bConfigDirty = true;
        ASSERT_TRUE(WriteConfig(ref.record));
        const std::string written = Plain();
        // Stops on different lengths, so that the index below stays inside both strings.
        ASSERT_EQ(written.size(), ref.file.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(static_cast<BYTE>(written[i]), static_cast<BYTE>(ref.file[i])) << "at byte " << i;

        // Reads the independently built bytes instead of the program's own output, so an error
        // made alike in writing and reading cannot cancel itself out.
        SavePlain(ref.file);
        ResetSettingsToDefaults(s);
        ASSERT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
        EXPECT_FALSE(s.bConfigDirty);
        ExpectSameSettings(s, ref.record);
    }
}

namespace {

// One field set to a value that is read back as it is, or as the field's
// default.
template <class T>
struct RangeCase {
    std::string what;
    // Returns a reference, so the same accessor sets the value, reads it back and fetches the
    // default.
    std::function<T&(::Settings&)> field;
    T value;
    bool kept;
};

// The return type auto& matters: with plain auto the lambda would return a copy, and nothing could
// be assigned through it. The argument may also be an array element such as anColumnWidth[7].
#define SETTING(member) [](::Settings& s) -> auto& { return s.member; }

}  // namespace

class SettingsRanges : public SettingsFile {
protected:
    // Writes and reads the file once for each case, so that one value cannot hide the effect of
    // another.
    template <class T>
    void Check(const std::vector<RangeCase<T>>& cases) {
        const ::Settings defaults;
        for (const auto& c : cases) {
            // Every other field away from its default, so that a fallback
            // taken from the wrong field shows.
            s = MakeReference(0).record;
            c.field(s) = c.value;
            s.bConfigDirty = true;
            ASSERT_TRUE(WriteConfig(s)) << c.what;
            ResetSettingsToDefaults(s);
            ASSERT_EQ(ReadConfig(s), ConfigReadResult::Loaded) << c.what;
            // The accessor wants a non-const record, hence the cast; the defaults are only read
            // through it, as writing to a const object would be undefined. A NaN case expects the
            // default, so NaN is never compared with itself, which would fail.
            const T expected = c.kept ? c.value : c.field(const_cast<::Settings&>(defaults));
            EXPECT_EQ(c.field(s), expected) << c.what;
        }
    }
};

TEST_F(SettingsRanges, ValuesOutsideTheirRangeReadBackAsTheDefault) {
    // NaN makes every ordering comparison false, so a test for "below the minimum or above the
    // maximum" alone would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Check<float>({
        {"pane 0 at zero", SETTING(afSetFramePane[0]), 0.0f, false},
        {"pane 1 negative", SETTING(afSetFramePane[1]), -2.0f, false},
        {"pane 2 not a number", SETTING(afSetFramePane[2]), nan, false},
        {"archive pane 0 infinite", SETTING(afArchFramePane[0]), inf, false},
        {"archive pane 1 above 1000", SETTING(afArchFramePane[1]), 1000.5f, false},
        {"pane at 1000", SETTING(afSetFramePane[1]), 1000.0f, true},
        {"small pane", SETTING(afArchFramePane[0]), 0.01f, true},
    });
    // Both limits belong to the range: 1 and 64 are kept, 0.5 and 64.5 are not.
    Check<double>({
        {"client limit below 1", SETTING(dNetClientLimit), 0.5, false},
        {"client limit above 64", SETTING(dNetClientLimit), 64.5, false},
        {"client limit not a number", SETTING(dNetClientLimit), std::numeric_limits<double>::quiet_NaN(), false},
        {"client limit 1", SETTING(dNetClientLimit), 1.0, true},
        {"client limit 64", SETTING(dNetClientLimit), 64.0, true},
    });
    // Wider than the dialogs allow: the file may hold temperatures from 0 to 99 and any port but
    // 0, while the dialogs accept 5 to 32 and 1025 to 65535.
    Check<WORD>({
        {"default temperature 100", SETTING(nDefaultProgramTemp), 100, false},
        {"default temperature 99", SETTING(nDefaultProgramTemp), 99, true},
        {"default temperature 0", SETTING(nDefaultProgramTemp), 0, true},
        {"port 0", SETTING(nNetPort), 0, false},
        {"port 1", SETTING(nNetPort), 1, true},
        {"port 65535", SETTING(nNetPort), 65535, true},
    });
    // Most limits are tested on both sides. The archive window is in minutes and ends at 31 * 24 *
    // 60 = 44640; a column width may be -1, for automatic, up to 10000.
    Check<int>({
        {"graph size 2", SETTING(nGraphSize), 2, false},
        {"graph size 16", SETTING(nGraphSize), 16, false},
        {"graph size 3", SETTING(nGraphSize), 3, true},
        {"graph size 15", SETTING(nGraphSize), 15, true},
        {"archive window 0", SETTING(nArchWindow), 0, false},
        {"archive window past a month", SETTING(nArchWindow), 31 * 24 * 60 + 1, false},
        {"archive window 1", SETTING(nArchWindow), 1, true},
        {"archive window a month", SETTING(nArchWindow), 31 * 24 * 60, true},
        {"graph 1 kind -1", SETTING(nArchGraph1Kind), -1, false},
        {"graph 1 kind 5", SETTING(nArchGraph1Kind), 5, false},
        {"graph 1 kind 0", SETTING(nArchGraph1Kind), 0, true},
        {"graph 2 kind -1", SETTING(nArchGraph2Kind), -1, false},
        {"graph 2 kind 5", SETTING(nArchGraph2Kind), 5, false},
        {"graph 2 kind 0", SETTING(nArchGraph2Kind), 0, true},
        {"consumption mode -1", SETTING(nArchConsumptionMode), -1, false},
        {"consumption mode 3", SETTING(nArchConsumptionMode), 3, false},
        {"consumption mode 0", SETTING(nArchConsumptionMode), 0, true},
        {"background mode -1", SETTING(nBackgroundMode), -1, false},
        {"background mode 3", SETTING(nBackgroundMode), 3, false},
        {"background mode 2", SETTING(nBackgroundMode), 2, true},
        {"hover time -1", SETTING(nAutoSelectTime), -1, false},
        {"hover time 60001", SETTING(nAutoSelectTime), 60001, false},
        {"hover time 0", SETTING(nAutoSelectTime), 0, true},
        {"hover time 60000", SETTING(nAutoSelectTime), 60000, true},
        {"protocol 1", SETTING(nNetProtocol), 1, false},
        {"protocol -1", SETTING(nNetProtocol), -1, false},
        {"network function 2", SETTING(nNetFunction), 2, false},
        {"network function -1", SETTING(nNetFunction), -1, false},
        {"network function 0", SETTING(nNetFunction), 0, true},
        {"first column -2", SETTING(anColumnWidth[0]), -2, false},
        {"last column 10001", SETTING(anColumnWidth[15]), 10001, false},
        {"a column automatic", SETTING(anColumnWidth[7]), -1, true},
        {"a column 10000", SETTING(anColumnWidth[8]), 10000, true},
    });
    // Every switch is 0 or 1; any other value is its default.
    std::vector<RangeCase<BOOL>> switches;
// Also turns the member's name into text, so that a failure message names the switch.
#define SWITCH(member) {#member, SETTING(member)}
    const std::pair<const char*, std::function<BOOL&(::Settings&)>> named[] = {
        SWITCH(bShowTemperatureBars), SWITCH(bShowProgramGraph), SWITCH(bShowProgramTable),
        SWITCH(bShowPositionColumn),  SWITCH(bJoinDays),         SWITCH(bArchAutoRange),
        SWITCH(bArchThickLines),      SWITCH(bArchSyncScroll),   SWITCH(bArchiveBackground),
        SWITCH(bUseOwnFont),          SWITCH(bUseTextColor),     SWITCH(bUseBackColor),
        SWITCH(bShowParentProgramState), SWITCH(bArchUnitNames), SWITCH(bShowControlState),
        SWITCH(bAutoSelect),          SWITCH(bGridLines)};
#undef SWITCH
    for (const auto& [name, field] : named) {
        // Together with -1 this catches a reader that keeps only the lowest bit: it would make 0
        // of 2 and 1 of -1, and one of the two must differ from the default.
        switches.push_back({std::string(name) + " at 2", field, 2, false});
        switches.push_back({std::string(name) + " at -1", field, -1, false});
    }
    Check(switches);
}

#undef SETTING
