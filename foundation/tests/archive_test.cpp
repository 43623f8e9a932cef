/*
 * Drives CArchive over memory and disk files and compares the stored bytes, the values read back
 * and the exceptions. Most cases write through a storing archive, then flip the stream or reopen
 * the file and read the values in the order they were written. That order matters because the
 * stored record has no tags or types, just the values one after another.
 */
#include "foundation/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/disk_file.h"
#include "foundation/memory_file.h"

namespace {

// The stream is read while the archive is still open, so WriteStringBytes must have passed its
// bytes on by then, without waiting for a close.
std::vector<BYTE> Stored(const std::string& text) {
    CByteStream stream;
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::store);
    ar.WriteStringBytes(text);
    return std::vector<BYTE>(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
}

}  // namespace

TEST(Archive, StringLengthForms) {
    struct Case {
        std::size_t length;
        std::vector<BYTE> prefix;
    };
    // Up to 254 the length is one byte; from 255 an 0xFF is followed by a little-endian word, and
    // from 65534 by 0xFFFF and a double word. 65533 is 0xFFFD, hence FF FD FF.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        const auto bytes = Stored(text);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix)
            << c.length;

        CByteStream in(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()), FALSE);
        CMemoryFile file(&in);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.ReadStringBytes(), text);
    }
}

TEST(Archive, RecordRoundTripThroughMemoryFiles) {
    CByteStream out;
    {
        CMemoryFile file(&out);
        CArchive ar(&file, CArchive::store);
        ar << static_cast<WORD>(0x0205) << static_cast<BOOL>(TRUE) << static_cast<LONG>(-5) << std::string("Kotelna č. 1")
           << 21.5;
    }
    // The name has 12 characters but 13 bytes in UTF-8, so the 1 + 12 shows that č is stored as a
    // single byte. The total is 31.
    EXPECT_EQ(out.GetLength(), 2u + 4 + 4 + 1 + 12 + 8);
    out.Flip();
    CMemoryFile file(&out);
    CArchive ar(&file, CArchive::load);
    WORD version;
    BOOL flag;
    LONG value;
    std::string name;
    double t;
    ar >> version >> flag >> value >> name >> t;
    EXPECT_EQ(version, 0x0205);
    EXPECT_EQ(flag, TRUE);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(name, "Kotelna č. 1");
    EXPECT_EQ(t, 21.5);
    BYTE more;
    EXPECT_THROW(ar >> more, CArchiveException);
}

TEST(Archive, TruncatedStringAndHugeLengthThrowBeforeAllocating) {
    // 0xFF and then 0xFFFF select the four-byte length, which reads 0x7FFFFFFF, while a single
    // byte of text follows.
    const std::vector<BYTE> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    CByteStream in(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&in);
    CArchive ar(&file, CArchive::load);
    try {
        ar.ReadStringBytes();
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(MemoryFile, SeekWriteFailureAndBufferAccess) {
    CByteStream s(nullptr, 32, TRUE);
    BYTE twenty[20] = {};
    s.Write(twenty, 1, 20);
    s.Seek(5, CByteStream::kFromStart);
    CMemoryFile file(&s);
    // Seek returns the position it left, 5, and the end is the 20 bytes written, not the capacity
    // of 32.
    EXPECT_EQ(file.Seek(0, CFile::end), 5u);
    EXPECT_EQ(file.GetPosition(), 20u);
    EXPECT_THROW(file.Open(), CNotSupportedException);

    BYTE raw[2];
    CByteStream fixed(raw, 2, TRUE);
    CMemoryFile small(&fixed);
    EXPECT_THROW(small.Write("abc", 3), CFileException);

    CByteStream growing;
    CMemoryFile direct(&growing);
    void *start, *max;
    EXPECT_EQ(direct.GetBufferPtr(CFile::bufferCheck, 0, &start, &max), 1u);
    // bufferWrite lends room at start, the caller fills it, and bufferCommit then counts the 10
    // bytes as content.
    const UINT room = direct.GetBufferPtr(CFile::bufferWrite, 10, &start, &max);
    EXPECT_EQ(room, 10u);
    std::memcpy(start, "0123456789", 10);
    direct.GetBufferPtr(CFile::bufferCommit, 10, &start, &max);
    EXPECT_EQ(growing.GetLength(), 10u);
    growing.Flip();
    // A request larger than the content is cut to what is left, here 10.
    EXPECT_EQ(direct.GetBufferPtr(CFile::bufferRead, 0xFFFFFFFFu, &start, &max), 10u);
    EXPECT_EQ(std::string(static_cast<char*>(start), 10), "0123456789");
}

TEST(DiskFile, WritesWholeOrNothing) {
    char tmpl[] = "/tmp/zolvanta-disk-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/set.gsf";
    {
        CDiskFile f;
        ASSERT_TRUE(f.OpenForWriting(path));
        CArchive ar(&f, CArchive::store);
        ar << static_cast<DWORD>(0xA1B2C3D4) << std::string("x");
        EXPECT_EQ(access(path.c_str(), F_OK), -1);  // not there before the commit
        ASSERT_TRUE(f.Commit());
    }
    CDiskFile in;
    ASSERT_TRUE(in.OpenForReading(path));
    // Four bytes for the DWORD, one for the string length and one for the text.
    EXPECT_EQ(in.GetLength(), 6u);
    CArchive ar(&in, CArchive::load);
    DWORD d;
    std::string s;
    ar >> d >> s;
    EXPECT_EQ(d, 0xA1B2C3D4u);
    EXPECT_EQ(s, "x");
    in.Close();
    unlink(path.c_str());
    rmdir(dir.c_str());
}
