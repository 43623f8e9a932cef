// The message layouts byte for byte, readers against short and lying
// messages, and the checks that confine what a peer may name.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "network/net_messages.h"

using namespace netmsg;
using Bytes = std::vector<BYTE>;

namespace {

Bytes Of(const CByteStream& stream) { return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()); }

template <typename F>
Bytes Compose(F&& write) {
    CByteStream stream(TRUE, FALSE, 64);
    write(stream);
    return Of(stream);
}

// The order of the members matters: they are initialised as declared, and stream is built from
// bytes.data(). With stream first it would take the pointer of a vector that does not exist yet.
struct Reader {
    explicit Reader(Bytes b) : bytes(std::move(b)), stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE) {}
    Bytes bytes;
    CByteStream stream;
};

// Builds a string as it stands in a message: a 16-bit length, low byte first, then the bytes with
// no terminator. "D\xF9m" becomes 3, 0, 'D', 0xF9, 'm', and an empty string is just two zero
// bytes.
Bytes Str(const std::string& cp1250) {
    Bytes b(2 + cp1250.size());
    b[0] = static_cast<BYTE>(cp1250.size());
    b[1] = static_cast<BYTE>(cp1250.size() >> 8);
    std::copy(cp1250.begin(), cp1250.end(), b.begin() + 2);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

// The structs hold names in UTF-8 and the messages hold them in Windows-1250: "Dům" is four bytes
// here and three on the wire. Numbers go low byte first, so 2009, which is 0x07D9, is expected as
// D9 07.
TEST(NetMessages, FixedLayoutsMatchTheirFields) {
    // Type 4: kind, name (Windows-1250), year, month.
    EXPECT_EQ(Compose([](CByteStream& s) { WriteDeleteRequest(s, {0, "Dům", 2009, 3}); }),
              Cat({{0, 0}, Str("D\xF9m"), {0xD9, 0x07, 3, 0}}));
    // Type 7: name, source, code, parameter.
    EXPECT_EQ(Compose([](CByteStream& s) { WriteEvent(s, {"A", 1, 2, 0x0304}); }),
              Cat({Str("A"), {1, 0, 2, 0, 4, 3}}));
    // Type 8 and 9.
    EXPECT_EQ(Compose([](CByteStream& s) { WriteOpenRequest(s, {"/p/a.gsf", "GKavrelSet"}); }),
              Cat({Str("/p/a.gsf"), Str("GKavrelSet")}));
    // A byte of 1 comes before the two strings, unlike in the open request. ReadWriteAll is
    // checked further down to refuse a 2 in that place.
    EXPECT_EQ(Compose([](CByteStream& s) { WriteWriteAll(s, {"x", "GKavrelSet"}); }),
              Cat({{1}, Str("x"), Str("GKavrelSet")}));
    // Type 2: path, kind, refill path, do-not-activate.
    const FileRequest request{"/d/A.2603.kaf", "KavrelArchive", "", 1};
    EXPECT_EQ(Compose([&](CByteStream& s) { WriteFileRequest(s, request); }),
              Cat({Str("/d/A.2603.kaf"), Str("KavrelArchive"), Str(""), {1}}));
    // Type 3: the request, the byte count, and only with bytes the path.
    EXPECT_EQ(Compose([&](CByteStream& s) { WriteFileReply(s, request, "/srv", nullptr); }),
              Cat({Str("/d/A.2603.kaf"), Str("KavrelArchive"), Str(""), {1}, {0, 0, 0, 0}}));
    // The count comes before the path but covers only the content: it says 3 here, although the
    // path puts another 2 + 4 bytes in between. The content has no length of its own in front.
    const Bytes content{9, 8, 7};
    EXPECT_EQ(Compose([&](CByteStream& s) { WriteFileReply(s, request, "/srv", &content); }),
              Cat({Str("/d/A.2603.kaf"), Str("KavrelArchive"), Str(""), {1}, {3, 0, 0, 0}, Str("/srv"), content}));
    // Type 5 head and type 6.
    EXPECT_EQ(Compose([](CByteStream& s) { WriteSectionHead(s, "a", "KavrelSet"); }),
              Cat({Str("a"), Str("KavrelSet")}));
    EXPECT_EQ(Compose([](CByteStream& s) { WritePassword(s, "h$1"); }), Str("h$1"));
}

TEST(NetMessages, ConfigurationRecordsCountTheirOwnLengthField) {
    EXPECT_EQ(Compose([](CByteStream& s) { ConfigurationsWriter(s).Finish(); }), (Bytes{0, 0, 0, 0}));
    const Bytes two = Compose([](CByteStream& s) {
        ConfigurationsWriter w(s);
        w.BeginRecord("a", "KavrelSet");
        s << static_cast<BYTE>(0xAB);
        w.EndRecord();
        w.BeginRecord("b", "GKavrelSet");
        w.EndRecord();
        w.Finish();
    });
    // The length covers its own four bytes, the path (2 + 1), the kind (2 + 9) and one data byte,
    // 19 in all. The second record also comes to 19, with a kind one letter longer and no data.
    const Bytes first = Cat({{4 + 3 + 11 + 1, 0, 0, 0}, Str("a"), Str("KavrelSet"), {0xAB}});
    const Bytes second = Cat({{4 + 3 + 12, 0, 0, 0}, Str("b"), Str("GKavrelSet")});
    EXPECT_EQ(two, Cat({{2, 0, 0, 0}, first, second}));

    Reader r(two);
    std::vector<ConfigurationRecord> records;
    ASSERT_TRUE(ReadConfigurations(r.stream, &records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, "KavrelSet");
    EXPECT_EQ(records[0].dataLength, 1u);
    // dataOffset counts from the start of the message, not of the record: 4 for the count and 4 +
    // 3 + 11 up to the data put it at 22.
    EXPECT_EQ(r.bytes[records[0].dataOffset], 0xAB);
    EXPECT_EQ(records[1].path, "b");
    EXPECT_EQ(records[1].dataLength, 0u);
}

TEST(NetMessages, LyingLengthsAndCountsEndTheMessage) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The third case has all the bytes its names need; just the record length is too small, since
    // 6 less its own 4 leaves 2 for names of 5 + 3. A check against the end of the message alone
    // would let it pass.
    const Case configurations[] = {
        {"length 0 cannot loop", {5, 0, 0, 0, 0, 0, 0, 0}},
        {"length past the end", {1, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0}},
        {"names past the length", Cat({{1, 0, 0, 0, 6, 0, 0, 0}, Str("abc"), Str("d")})},
        {"count without records", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : configurations) {
        SCOPED_TRACE(c.what);
        Reader r(c.bytes);
        std::vector<ConfigurationRecord> records;
        EXPECT_FALSE(ReadConfigurations(r.stream, &records));
        EXPECT_TRUE(records.empty());
    }
    {
        // A whole first record and a second cut after two bytes: refused
        // whole, and no record points into the stream that cannot be read.
        const Bytes cut = Cat({{2, 0, 0, 0, 4 + 3 + 12 + 32, 0, 0, 0}, Str("a"), Str("GKavrelSet"), Bytes(32, 0),
                               {40, 0}});
        Reader r(cut);
        std::vector<ConfigurationRecord> records;
        EXPECT_FALSE(ReadConfigurations(r.stream, &records));
        EXPECT_TRUE(records.empty());
        // Offset 8 and length 4 lie well within the 57 bytes of the message, so the null below
        // comes from the state of the stream and not from the range.
        ConfigurationRecord inside;
        inside.dataOffset = 8;
        inside.dataLength = 4;
        EXPECT_EQ(ConfigurationData(r.stream, inside), nullptr);  // the stream is in its error state
        Reader whole(Cat({{1, 0, 0, 0, 4 + 3 + 12 + 1, 0, 0, 0}, Str("a"), Str("GKavrelSet"), {0x5A}}));
        ASSERT_TRUE(ReadConfigurations(whole.stream, &records));
        ASSERT_NE(ConfigurationData(whole.stream, records[0]), nullptr);
        EXPECT_EQ(*ConfigurationData(whole.stream, records[0]), 0x5A);
        // The one data byte is the last of the message, at offset 23 of 24, so a length of 2
        // reaches one byte too far.
        ConfigurationRecord outside = records[0];
        outside.dataLength = 2;
        EXPECT_EQ(ConfigurationData(whole.stream, outside), nullptr);
    }
    {
        Reader r(Bytes{0xFF, 0xFF, 0xFF, 0x0F, 0, 0});
        CDataFileLists lists;
        EXPECT_FALSE(ReadDataFileLists(r.stream, &lists));
    }
    {
        Reader r(Cat({Str("p"), Str("k"), Str(""), {0}, {200, 0, 0, 0}, Str("/x"), {1, 2}}));
        FileReply reply;
        EXPECT_FALSE(ReadFileReply(r.stream, &reply));
    }
    {
        Reader r(Cat({{0, 0}, Str("Dům")}));
        DeleteRequest request;
        EXPECT_FALSE(ReadDeleteRequest(r.stream, &request));
    }
    {
        Reader r(Cat({{2}, Str("x"), Str("GKavrelSet")}));
        DocumentRef ref;
        EXPECT_FALSE(ReadWriteAll(r.stream, &ref));
    }
}

TEST(NetMessages, DataFileListsTravelWhole) {
    CDataFileLists lists;
    lists.Archives().push_back({"Dům", 1234, 2009, 3, 0x01020304});
    lists.Events().push_back({"B", 5, 2026, 12, 7});
    lists.Events().push_back({"C", 6, 2026, 11, 8});
    const Bytes bytes = Compose([&](CByteStream& s) { WriteDataFileLists(s, lists); });
    // Count, name and 12 bytes of numbers make the first 21 bytes. The order differs from the
    // struct: year and month come before 1234, which is 0x04D2, and the last field ends the entry.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4 + 5 + 12),
              Cat({{1, 0, 0, 0}, Str("D\xF9m"), {0xD9, 0x07, 3, 0, 0xD2, 0x04, 0, 0, 4, 3, 2, 1}}));
    Reader r(bytes);
    CDataFileLists read;
    ASSERT_TRUE(ReadDataFileLists(r.stream, &read));
    ASSERT_EQ(read.Archives().size(), 1u);
    EXPECT_EQ(read.Archives()[0].name, "Dům");
    ASSERT_EQ(read.Events().size(), 2u);
    EXPECT_EQ(read.Events()[1].time, 8u);
    EXPECT_EQ(r.stream.GetRemaining(), 0u);
}

// True stands for the side that takes requests (file, delete, open, write all), false for the side
// that gets the replies.
TEST(NetMessages, DirectionFitsTheRole) {
    for (DWORD type : {0u, 1u, 3u}) {
        EXPECT_FALSE(AcceptedByRole(true, type)) << type;
        EXPECT_TRUE(AcceptedByRole(false, type)) << type;
    }
    for (DWORD type : {2u, 4u, 7u, 8u, 9u}) {
        EXPECT_TRUE(AcceptedByRole(true, type)) << type;
        EXPECT_FALSE(AcceptedByRole(false, type)) << type;
    }
    for (DWORD type : {5u, 6u}) EXPECT_TRUE(AcceptedByRole(true, type) && AcceptedByRole(false, type)) << type;
    EXPECT_FALSE(AcceptedByRole(true, 10) || AcceptedByRole(false, 10));
}

TEST(NetMessages, NamesAndPathsFromAPeerAreConfined) {
    // The name carries the last two digits of the year and then the month, and the kind chooses
    // the extension. An unknown kind, such as 2 below, or an unsafe name gives an empty string.
    EXPECT_EQ(MonthlyFileName(0, "Dům", 2009, 3), "Dům.0903.kaf");
    EXPECT_EQ(MonthlyFileName(1, "Dům", 2009, 3), "Dům.0903.kef");
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "a\tb"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsSafeConfigName(bad));
        EXPECT_EQ(MonthlyFileName(0, bad, 2009, 3), "");
    }
    EXPECT_EQ(MonthlyFileName(2, "Dům", 2009, 3), "");
    EXPECT_EQ(WithoutAccessCode("0123456@4711"), "0123456");
    EXPECT_EQ(WithoutAccessCode("0123456"), "0123456");

    char tmpl[] = "/tmp/zolvanta-netmsg-XXXXXX";
    // mkdtemp puts the real name into the buffer it is given, so tmpl has to be a writable array.
    const std::string root = mkdtemp(tmpl);
    const std::string data = root + "/Data";
    mkdir(data.c_str(), 0700);
    mkdir((root + "/other").c_str(), 0700);
    // The files have to exist, since a path to nothing is refused: missing.gsf below lies in an
    // allowed folder with an allowed extension and still fails.
    for (const char* f : {"/Data/Dům.0903.kaf", "/other/Dům.0903.kaf", "/a.gsf", "/Data/b.KSF", "/other/c.gsf",
                          "/other/r.ksf", "/Data/d.txt"})
        std::ofstream(root + f) << "x";

    CDataFileLists lists;
    lists.Archives().push_back({"Dům", 1, 2009, 3, 0});
    EXPECT_TRUE(IsListedDataFile(lists, data, data + "/Dům.0903.kaf"));
    // The path is judged by where it leads: this detour through ".." ends in the data folder and
    // passes. IsOpenableConfiguration is tried below with the reverse, a path that starts in the
    // data folder and leaves it.
    EXPECT_TRUE(IsListedDataFile(lists, data, root + "/other/../Data/Dům.0903.kaf"));
    EXPECT_FALSE(IsListedDataFile(lists, data, root + "/other/Dům.0903.kaf"));
    EXPECT_FALSE(IsListedDataFile(lists, data, data + "/Dům.0904.kaf"));
    EXPECT_NE(FindListedFile(lists, 0, "Dům", 2009, 3), nullptr);
    EXPECT_EQ(FindListedFile(lists, 1, "Dům", 2009, 3), nullptr);

    // An entry here admits that one file and not its folder: r.ksf passes and c.gsf beside it does
    // not.
    const std::vector<std::string> recent{root + "/other/r.ksf"};
    EXPECT_TRUE(IsOpenableConfiguration(root + "/a.gsf", root, data, recent));
    EXPECT_TRUE(IsOpenableConfiguration(data + "/b.KSF", root, data, recent));
    EXPECT_TRUE(IsOpenableConfiguration(root + "/other/r.ksf", root, data, recent));
    EXPECT_FALSE(IsOpenableConfiguration(root + "/other/c.gsf", root, data, recent));
    EXPECT_FALSE(IsOpenableConfiguration(data + "/d.txt", root, data, recent));
    EXPECT_FALSE(IsOpenableConfiguration(data + "/../other/c.gsf", root, data, recent));
    EXPECT_FALSE(IsOpenableConfiguration(root + "/missing.gsf", root, data, recent));
    std::system(("rm -rf '" + root + "'").c_str());
}
