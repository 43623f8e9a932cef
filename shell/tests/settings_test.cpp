/*
 * Checks how the configuration is read, validated and written, using real files in a temporary
 * program folder. A typical test changes the g_ globals, calls WriteConfig, resets the globals and
 * calls ReadConfig, so that what it then sees must come from the file. Plain and SavePlain reach
 * the field bytes beneath the stored form, to check the layout or to craft a file. The globals are
 * shared by the whole process, so the fixture resets them before and after each test.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/byte_stream.h"
#include "platform/atomic_file.h"
#include "platform/program_folder.h"
#include "shell/password_hash.h"

namespace {

class Settings : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolvanta-settings-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // ReadConfig and WriteConfig find their file through the program folder, so this has to be
        // set before either is called.
        platform::SetProgramFolder(dir_);
        ResetSettingsToDefaults();
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so the file goes first; where a test wrote none, the
        // failed unlink does no harm.
        unlink(Path().c_str());
        rmdir(dir_.c_str());
        ResetSettingsToDefaults();
    }
    std::string Path() const { return dir_ + "/Zolvanta.cfg"; }
    // The plain field bytes of the file as it stands.
    std::string Plain() {
        CByteStream s(FALSE, FALSE, 1024);
        // SavePlain passes the same TRUE, so bytes saved there come back here unchanged.
        EXPECT_TRUE(s.LoadFromFile(Path().c_str(), TRUE));
        return std::string(reinterpret_cast<const char*>(s.GetBuffer()), s.GetLength());
    }
    void SavePlain(const std::string& plain) {
        CByteStream s;
        s.Write(plain.data(), 1, static_cast<UINT>(plain.size()));
        ASSERT_TRUE(s.SaveToFile(Path().c_str(), TRUE));
    }
    std::string dir_;
};

// Fields 0 to 59 of a file with empty strings: font 60, colour and switches,
// the reserved blocks, strings of 2 bytes each, the two 16-bit fields.
constexpr std::size_t kOffsetOfColumnWidths = 296;

}  // namespace

TEST_F(Settings, MissingFileGivesDefaultsAndACompleteFileAtExit) {
    EXPECT_EQ(ReadConfig(), ConfigReadResult::Missing);
    EXPECT_STREQ(g_logFont.lfFaceName, "Arial");
    EXPECT_EQ(g_logFont.lfCharSet, 238);
    EXPECT_EQ(g_logFont.lfHeight, -12);
    EXPECT_EQ(g_crText, 0u);
    EXPECT_EQ(g_nNetPort, 34567);
    EXPECT_EQ(g_nNetFunction, 0);
    EXPECT_EQ(g_anColumnWidth[15], -1);
    EXPECT_TRUE(g_bConfigDirty);
    ASSERT_TRUE(WriteConfig());

    const std::string plain = Plain();
    // 296 + 64 + 2 + 9 = 371 bytes: sixteen widths of 4 bytes, then a string as a 2-byte length
    // and its nine characters.
    EXPECT_EQ(plain.size(), kOffsetOfColumnWidths + 16 * 4 + 2 + 9);
    // Field 58, the port, sits just before field 59 and the column widths.
    EXPECT_EQ(static_cast<BYTE>(plain[kOffsetOfColumnWidths - 6]), 34567 & 0xFF);
    EXPECT_EQ(plain.substr(plain.size() - 9), "127.0.0.1");

    ResetSettingsToDefaults();
    // A value that is neither the default nor in the file, so that the 34567 below must have been
    // read.
    g_nNetPort = 1;
    EXPECT_EQ(ReadConfig(), ConfigReadResult::Loaded);
    EXPECT_EQ(g_nNetPort, 34567);
    EXPECT_FALSE(g_bConfigDirty);
}

TEST_F(Settings, RoundTripKeepsReservedBytesAndValues) {
    // Reading while no file exists sets the dirty flag, which the first WriteConfig needs in order
    // to write.
    ReadConfig();
    g_nGraphSize = 12;
    // The accented letters check that the path survives the file's text encoding in both
    // directions.
    g_strBackgroundFile = "/home/operátor/pozadí.bmp";
    g_anColumnWidth[3] = 120;
    g_dNetClientLimit = 4.0;
    ASSERT_TRUE(WriteConfig());
    std::string plain = Plain();
    // A reserved 4-byte field (no. 12) with bytes of an earlier run.
    const std::size_t reserved12 = 60 + 4 + 4 * 5 + 12 + 4 + 8;
    // The sum above is 108, so bytes 108 to 111 change; they must come back as they are although
    // no setting shows them.
    std::memcpy(&plain[reserved12], "\x11\x22\x33\x44", 4);
    SavePlain(plain);

    ResetSettingsToDefaults();
    ASSERT_EQ(ReadConfig(), ConfigReadResult::Loaded);
    EXPECT_EQ(g_nGraphSize, 12);
    EXPECT_EQ(g_strBackgroundFile, "/home/operátor/pozadí.bmp");
    EXPECT_EQ(g_anColumnWidth[3], 120);
    EXPECT_EQ(g_dNetClientLimit, 4.0);
    // A clean load leaves the flag off and WriteConfig would then leave the file alone, so the
    // comparison below would prove nothing.
    g_bConfigDirty = true;
    ASSERT_TRUE(WriteConfig());
    EXPECT_EQ(Plain(), plain);
}

TEST_F(Settings, ShortFileKeepsDefaultsAndIsWrittenOnlyWhenChanged) {
    ReadConfig();
    g_anColumnWidth[0] = 77;
    g_strPermittedClients = "10.0.0.0/8";
    WriteConfig();
    const std::string plain = Plain();
    SavePlain(plain.substr(0, kOffsetOfColumnWidths));  // ends after field 59
    // The stored bytes rather than the plain ones, to show later that the file itself was left
    // untouched.
    const std::string shortFile = [&] {
        std::string d;
        platform::ReadWholeFile(Path(), &d);
        return d;
    }();

    ResetSettingsToDefaults();
    ASSERT_EQ(ReadConfig(), ConfigReadResult::Loaded);
    EXPECT_EQ(g_anColumnWidth[0], -1);
    EXPECT_EQ(g_strPermittedClients, kDefaultPermittedClients);
    // Having nothing to write still counts as success.
    ASSERT_TRUE(WriteConfig());
    std::string after;
    platform::ReadWholeFile(Path(), &after);
    EXPECT_EQ(after, shortFile);  // nothing changed: not written
}

TEST_F(Settings, DamagedFileIsTreatedAsMissing) {
    ReadConfig();
    g_nGraphSize = 9;
    WriteConfig();
    std::string file;
    platform::ReadWholeFile(Path(), &file);
    // The XOR flips one bit, so the byte differs whatever it was before.
    file[10] = static_cast<char>(file[10] ^ 0x40);
    platform::WriteFileAtomic(Path(), file);
    ResetSettingsToDefaults();
    EXPECT_EQ(ReadConfig(), ConfigReadResult::Missing);
    // The default 7 and not the 9 that was written: no value is taken from a damaged file.
    EXPECT_EQ(g_nGraphSize, 7);
    EXPECT_TRUE(g_bConfigDirty);
}

TEST_F(Settings, OutOfRangeValuesFallBackToDefaults) {
    ReadConfig();
    g_nArchWindow = 0;
    g_nArchGraph1Kind = 9;
    g_afSetFramePane[1] = 0.0f;
    g_dNetClientLimit = 1e9;
    g_nNetPort = 0;
    g_bJoinDays = 5;
    // Fills the whole name and leaves no terminator; after reading, 31 characters and the
    // terminator must fit the 32 places.
    std::memset(g_logFont.lfFaceName, 'x', sizeof g_logFont.lfFaceName);
    WriteConfig();
    ResetSettingsToDefaults();
    ReadConfig();
    EXPECT_EQ(g_nArchWindow, 480);
    EXPECT_EQ(g_nArchGraph1Kind, 0);
    EXPECT_EQ(g_afSetFramePane[1], 5.0f);
    EXPECT_EQ(g_dNetClientLimit, 1.0);
    EXPECT_EQ(g_nNetPort, 34567);
    // A switch is brought to TRUE, that is 1, rather than keeping the 5.
    EXPECT_EQ(g_bJoinDays, TRUE);
    EXPECT_EQ(std::strlen(g_logFont.lfFaceName), 31u);
}

TEST_F(Settings, PasswordIsKeptOnlyAsAHash) {
    ReadConfig();
    EXPECT_FALSE(HasAdminPassword());
    // Without a stored password nothing matches, not even the empty one.
    EXPECT_FALSE(CheckAdminPassword(""));
    SetAdminPassword("Tajné heslo");
    WriteConfig();
    // These four letters are ASCII and have the same bytes in UTF-8 and Windows-1250, so the
    // search holds for either encoding.
    EXPECT_EQ(Plain().find("Tajn"), std::string::npos);
    ResetSettingsToDefaults();
    ReadConfig();
    EXPECT_TRUE(CheckAdminPassword("Tajné heslo"));
    EXPECT_FALSE(CheckAdminPassword("tajné heslo"));
    EXPECT_FALSE(CheckAdminPassword(""));

    // An older file with the password in the clear (Windows-1250).
    g_strAdminPassword = "star\xE9";  // "staré"
    g_bConfigDirty = true;
    WriteConfig();
    ResetSettingsToDefaults();
    ReadConfig();
    // Reading turns the clear text into a hash and sets the dirty flag, so that the next write
    // replaces it in the file. The check below passes UTF-8, so the Windows-1250 bytes must be
    // converted before they are hashed.
    EXPECT_TRUE(shell::IsPasswordHash(g_strAdminPassword));
    EXPECT_TRUE(g_bConfigDirty);
    EXPECT_TRUE(CheckAdminPassword("staré"));
}

TEST(PasswordHash, FormAndChecks) {
    const std::string hash = shell::HashPasswordWith("abc", "0123456789abcdef", 1000);
    // rfind with position 0 can match only at the start, so this tests the prefix, which carries
    // the count 1000.
    EXPECT_EQ(hash.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(shell::CheckPassword("abc", hash));
    EXPECT_FALSE(shell::CheckPassword("abd", hash));
    // A stored value without the hash form matches nothing, not even the same text; below, a count
    // of 0 is refused as well.
    EXPECT_FALSE(shell::CheckPassword("abc", "abc"));
    EXPECT_FALSE(shell::CheckPassword("abc", "pbkdf2-sha256$0$00$00"));
    EXPECT_NE(shell::HashPassword("abc"), shell::HashPassword("abc"));  // salted
    EXPECT_TRUE(shell::HashPassword("").empty());
}
