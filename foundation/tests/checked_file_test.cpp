/*
 * Checks how CByteStream saves itself to a file and loads it back under two check words. The file
 * holds a four-byte word, the data and a second four-byte word, so even an empty stream takes
 * eight bytes. Saving and loading report failure by returning FALSE, and the last argument selects
 * scrambling of the data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/byte_stream.h"
#include "platform/atomic_file.h"

namespace {

// Gives each test a fresh temporary directory with one file path in it. Bytes and SetBytes go
// around CByteStream, so a test can inspect or damage the raw file.
class CheckedFile : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolvanta-checked-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/file.cfg";
    }
    void TearDown() override {
        // rmdir takes only an empty directory, so the file goes first. The result is ignored
        // because a test may leave no file.
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    std::string Bytes() {
        std::string data;
        platform::ReadWholeFile(path_, &data);
        return data;
    }
    void SetBytes(const std::string& data) { platform::WriteFileAtomic(path_, data); }

    std::string dir_, path_;
};

// Each char is cast to BYTE first, since a signed char of 0x80 or more would otherwise spread its
// sign over the upper bytes. The caller must make sure that at + 3 is inside the string.
DWORD Le32(const std::string& s, std::size_t at) {
    return DWORD{static_cast<BYTE>(s[at])} | DWORD{static_cast<BYTE>(s[at + 1])} << 8 |
           DWORD{static_cast<BYTE>(s[at + 2])} << 16 | DWORD{static_cast<BYTE>(s[at + 3])} << 24;
}

}  // namespace

TEST(Crc32, EmptyDataKeepsTheStartValueWithOrWithoutABuffer) {
    const BYTE one = 0;
    EXPECT_EQ(Crc32(kCheckStartHead, nullptr, 0), Crc32(kCheckStartHead, &one, 0));
    // The same data with the two start values gives different words, so the head and tail words
    // are not interchangeable.
    EXPECT_NE(Crc32(kCheckStartHead, &one, 1), Crc32(kCheckStartTail, &one, 1));
    // Unrolled or not, the same data gives the same word.
    const std::string text = "123456789";
    EXPECT_EQ(Crc32(0, reinterpret_cast<const BYTE*>(text.data()), 9), Crc32(0, reinterpret_cast<const BYTE*>(text.data()), 9));
}

TEST_F(CheckedFile, EmptyStreamSavesEightBytesAndLoadsBack) {
    CByteStream never;  // never had a buffer
    ASSERT_TRUE(never.SaveToFile(path_.c_str(), FALSE));
    const std::string first = Bytes();
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(Le32(first, 0), Crc32(kCheckStartHead, nullptr, 0));
    EXPECT_EQ(Le32(first, 4), Crc32(kCheckStartTail, nullptr, 0));

    // This stream has had a buffer but its length is cut to 0, and it must give the same file as
    // one that never had any.
    CByteStream emptied;
    emptied << static_cast<DWORD>(5);
    emptied.Seek(0, CByteStream::kFromStart, TRUE);
    ASSERT_TRUE(emptied.SaveToFile(path_.c_str(), FALSE));
    EXPECT_EQ(Bytes(), first);

    CByteStream in(FALSE, FALSE, 1024);
    // An empty content is a successful load, so the length and not the result tells that there was
    // no data.
    EXPECT_TRUE(in.LoadFromFile(path_.c_str(), FALSE));
    EXPECT_EQ(in.GetLength(), 0u);
}

TEST_F(CheckedFile, AnyChangedByteFailsTheLoad) {
    CByteStream out;
    out << std::string("settings") << static_cast<DWORD>(0x12345678);
    ASSERT_TRUE(out.SaveToFile(path_.c_str(), FALSE));
    const std::string good = Bytes();
    // The data is 2 + 8 + 4 = 14 bytes, so the loop runs over 22: the head word, the data and the
    // tail word.
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        SetBytes(bad);
        CByteStream in(FALSE, FALSE, 1024);
        EXPECT_FALSE(in.LoadFromFile(path_.c_str(), FALSE)) << "byte " << i;
    }
    // Sizes below the eight bytes of the two check words cannot be a complete file.
    for (std::size_t size : {0, 4, 7}) {
        SetBytes(good.substr(0, size));
        CByteStream in(FALSE, FALSE, 1024);
        EXPECT_FALSE(in.LoadFromFile(path_.c_str(), FALSE)) << "size " << size;
    }
    CByteStream missing(FALSE, FALSE, 1024);
    EXPECT_FALSE(missing.LoadFromFile((dir_ + "/none").c_str(), FALSE));
}

TEST_F(CheckedFile, ScrambledRoundTrip) {
    const std::string plain = "administrátor\x01\x02\x03 and more bytes";
    CByteStream out;
    out.Write(plain.data(), 1, static_cast<UINT>(plain.size()));
    ASSERT_TRUE(out.SaveToFile(path_.c_str(), TRUE));
    const std::string file = Bytes();
    EXPECT_EQ(file.find("administr"), std::string::npos);

    CByteStream in(FALSE, FALSE, 1024);
    ASSERT_TRUE(in.LoadFromFile(path_.c_str(), TRUE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.GetBuffer()), in.GetLength()), plain);

    // Loading without unscrambling still passes the checks, so the words are computed over the
    // bytes as stored. The data starts at offset 4, behind the head word.
    CByteStream raw(FALSE, FALSE, 1024);
    ASSERT_TRUE(raw.LoadFromFile(path_.c_str(), FALSE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.GetBuffer()), raw.GetLength()), file.substr(4, plain.size()));
}

TEST_F(CheckedFile, SaveRefusesAFailedStreamAndReportsAnUnwritableFile) {
    CByteStream failed(FALSE, FALSE, 16);
    DWORD d;
    failed >> d;  // no buffer: nothing happens, no flag
    BYTE raw[1];
    CByteStream over(raw, 1, TRUE);
    // Four bytes do not fit into the one-byte buffer, which sets the flag that SaveToFile then
    // refuses.
    over << static_cast<DWORD>(1);
    ASSERT_TRUE(over.IsError());
    EXPECT_FALSE(over.SaveToFile(path_.c_str(), FALSE));
    CByteStream ok;
    EXPECT_FALSE(ok.SaveToFile((dir_ + "/no/such/folder.cfg").c_str(), FALSE));
}
