#include "foundation/settings/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/byte_stream.h"
#include "platform/atomic_file.h"
#include "platform/program_folder.h"
#include "foundation/settings/password_hash.h"

namespace {

class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolvanta-settings-XXXXXX";
        dir_ = mkdtemp(tmpl);
        platform::SetProgramFolder(dir_);
        ResetSettingsToDefaults(s);
    }
    void TearDown() override {
        unlink(Path().c_str());
        rmdir(dir_.c_str());
        ResetSettingsToDefaults(s);
    }
    std::string Path() const { return dir_ + "/Zolvanta.cfg"; }
    // The plain field bytes of the file as it stands.
    std::string Plain() {
        CByteStream stream(FALSE, FALSE, 1024);
        EXPECT_TRUE(stream.LoadFromFile(Path().c_str(), TRUE));
        return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetLength());
    }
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
    EXPECT_TRUE(s.bConfigDirty);
    ASSERT_TRUE(WriteConfig(s));

    const std::string plain = Plain();
    EXPECT_EQ(plain.size(), kOffsetOfColumnWidths + 16 * 4 + 2 + 9);
    // Field 58, the port, sits just before field 59 and the column widths.
    EXPECT_EQ(static_cast<BYTE>(plain[kOffsetOfColumnWidths - 6]), 34567 & 0xFF);
    EXPECT_EQ(plain.substr(plain.size() - 9), "127.0.0.1");

    ResetSettingsToDefaults(s);
    s.nNetPort = 1;
    EXPECT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
    EXPECT_EQ(s.nNetPort, 34567);
    EXPECT_FALSE(s.bConfigDirty);
}

TEST_F(SettingsFile, RoundTripKeepsReservedBytesAndValues) {
    ReadConfig(s);
    s.nGraphSize = 12;
    s.strBackgroundFile = "/home/operátor/pozadí.bmp";
    s.anColumnWidth[3] = 120;
    s.dNetClientLimit = 4.0;
    ASSERT_TRUE(WriteConfig(s));
    std::string plain = Plain();
    // A reserved 4-byte field (no. 12) with bytes of an earlier run.
    const std::size_t reserved12 = 60 + 4 + 4 * 5 + 12 + 4 + 8;
    std::memcpy(&plain[reserved12], "\x11\x22\x33\x44", 4);
    SavePlain(plain);

    ResetSettingsToDefaults(s);
    ASSERT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
    EXPECT_EQ(s.nGraphSize, 12);
    EXPECT_EQ(s.strBackgroundFile, "/home/operátor/pozadí.bmp");
    EXPECT_EQ(s.anColumnWidth[3], 120);
    EXPECT_EQ(s.dNetClientLimit, 4.0);
    s.bConfigDirty = true;
    ASSERT_TRUE(WriteConfig(s));
    EXPECT_EQ(Plain(), plain);
}

TEST_F(SettingsFile, ShortFileKeepsDefaultsAndIsWrittenOnlyWhenChanged) {
    ReadConfig(s);
    s.anColumnWidth[0] = 77;
    s.strPermittedClients = "10.0.0.0/8";
    WriteConfig(s);
    const std::string plain = Plain();
    SavePlain(plain.substr(0, kOffsetOfColumnWidths));  // ends after field 59
    const std::string shortFile = [&] {
        std::string d;
        platform::ReadWholeFile(Path(), &d);
        return d;
    }();

    ResetSettingsToDefaults(s);
    ASSERT_EQ(ReadConfig(s), ConfigReadResult::Loaded);
    EXPECT_EQ(s.anColumnWidth[0], -1);
    EXPECT_EQ(s.strPermittedClients, kDefaultPermittedClients);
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
    file[10] = static_cast<char>(file[10] ^ 0x40);
    platform::WriteFileAtomic(Path(), file);
    ResetSettingsToDefaults(s);
    EXPECT_EQ(ReadConfig(s), ConfigReadResult::Missing);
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
    s.bJoinDays = 5;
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
    EXPECT_FALSE(CheckAdminPassword(s, ""));
    SetAdminPassword(s, "Tajné heslo");
    WriteConfig(s);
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
    EXPECT_TRUE(s.bConfigDirty);
    EXPECT_TRUE(CheckAdminPassword(s, "staré"));
}

TEST(PasswordHash, FormAndChecks) {
    const std::string hash = settings::HashPasswordWith("abc", "0123456789abcdef", 1000);
    EXPECT_EQ(hash.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(settings::CheckPassword("abc", hash));
    EXPECT_FALSE(settings::CheckPassword("abd", hash));
    EXPECT_FALSE(settings::CheckPassword("abc", "abc"));
    EXPECT_FALSE(settings::CheckPassword("abc", "pbkdf2-sha256$0$00$00"));
    EXPECT_NE(settings::HashPassword("abc"), settings::HashPassword("abc"));  // salted
    EXPECT_TRUE(settings::HashPassword("").empty());

    // A hash from a peer is taken only with about as many rounds as this
    // program writes.
    const std::string salt = "$0123456789abcdef0123456789abcdef$" + std::string(64, '0');
    const std::pair<const char*, bool> rounds[] = {{"1", true}, {"200000", true}, {"400000", true},
                                                   {"400001", false}, {"10000000", false}, {"0", false}};
    for (auto [count, taken] : rounds)
        EXPECT_EQ(settings::IsPasswordHash(std::string("pbkdf2-sha256$") + count + salt), taken) << count;
}
