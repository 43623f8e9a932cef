/*
 * Checks loading, palette choice and tiled drawing of bitmaps against small files built byte by
 * byte in a temporary folder. Bmp lays out a well-formed file, TempDir::Write stores it, LoadDib
 * reads it back, and Pixel compares the colours that result. The refusal test spoils such files in
 * single places. The palette is kept in globals shared by the tests, so tests that fill it also
 * reset it before they end.
 */
#include "foundation/frame/dib.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dcmemory.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A folder of its own for each test, removed with its contents when the object goes out of scope.
struct TempDir {
    TempDir() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/zolvanta-dib.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string Write(const std::string& name, const std::vector<BYTE>& bytes) const {
        const std::string file = path + "/" + name;
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return file;
    }
    std::string path;
};

// memcpy allows offsets that are not aligned, such as the file size at 2. The bytes go out in the
// machine's own order, which matches the file format on a little-endian machine.
void Put16(std::vector<BYTE>& b, std::size_t at, WORD v) { std::memcpy(&b[at], &v, 2); }
void Put32(std::vector<BYTE>& b, std::size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); }

// A bottom-up bitmap file of the given depth; colours and rows of bytes are
// the caller's.
std::vector<BYTE> Bmp(int width, int height, WORD bpp, const std::vector<RGBQUAD>& table, DWORD clrUsed,
                      const std::vector<std::vector<BYTE>>& rows) {
    // Rows are padded to four bytes: two pixels of 24 bits are 48 bits, (48 + 31) / 32 = 2, so the
    // stride is 8 bytes, of which the pixels fill 6.
    const std::size_t stride = ((width * bpp + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and the table: with three
    // colours they begin at 54 + 12 = 66.
    const std::size_t offBits = 14 + 40 + table.size() * 4;
    std::vector<BYTE> b(offBits + stride * height, 0);
    Put16(b, 0, 0x4D42);
    Put32(b, 2, static_cast<DWORD>(b.size()));
    Put32(b, 10, static_cast<DWORD>(offBits));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<DWORD>(width));
    Put32(b, 22, static_cast<DWORD>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bpp);
    Put32(b, 46, clrUsed);
    if (!table.empty()) std::memcpy(&b[54], table.data(), table.size() * 4);
    // rows needs an element for each line of the picture, bottom line first. An empty one leaves
    // its line zero; a filled one must not be longer than the stride.
    for (int r = 0; r < height; ++r)
        if (!rows[r].empty()) std::memcpy(&b[offBits + r * stride], rows[r].data(), rows[r].size());
    return b;
}

wxColour Pixel(const wxBitmap& bitmap, int x, int y) {
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace

TEST(Dib, EightBitPictureWithAShortColourTableLoadsWithItsColours) {
    TempDir dir;
    // Three colours only; the bottom row comes first in the file.
    const std::vector<RGBQUAD> table = {{10, 20, 30, 0}, {200, 100, 50, 0}, {1, 2, 250, 0}};
    const std::string file = dir.Write("short.bmp", Bmp(4, 2, 8, table, 3, {{0, 1, 2, 1}, {2, 2, 0, 0}}));
    DIBIMAGE dib;
    ASSERT_TRUE(LoadDib(file.c_str(), &dib));
    ASSERT_TRUE(dib.IsLoaded());
    EXPECT_EQ(dib.pInfo->biWidth, 4);
    EXPECT_EQ(dib.colours.size(), 3u);
    // The bits keep the file's order, so byte 1 is the second pixel of the bottom row.
    EXPECT_EQ(dib.pBits[1], 1);
    // RGBQUAD stores blue first: the entry {10, 20, 30} is red 30, green 20, blue 10.
    EXPECT_EQ(Pixel(dib.bitmap, 0, 1), wxColour(30, 20, 10));    // bottom row, colour 0
    EXPECT_EQ(Pixel(dib.bitmap, 1, 1), wxColour(50, 100, 200));  // colour 1
    EXPECT_EQ(Pixel(dib.bitmap, 0, 0), wxColour(250, 2, 1));     // top row, colour 2

    // On an 8-bit display its colours form the palette.
    UpdatePaletteForPicture(dib, 8);
    // None of the three colours is reserved, so the palette has them all, in the order of the
    // table.
    EXPECT_TRUE(g_bPaletteValid);
    EXPECT_FALSE(g_bCubePalette);
    ASSERT_EQ(g_palApp.size(), 3u);
    EXPECT_EQ(g_palApp[1].rgbRed, 50);
    // On a true-colour display no palette.
    UpdatePaletteForPicture(dib, 24);
    EXPECT_FALSE(g_bPaletteValid);
    EXPECT_TRUE(g_palApp.empty());
    FreeDib(&dib);
    EXPECT_FALSE(dib.IsLoaded());
}

TEST(Dib, TrueColourPictureGetsTheColourCubeOnAnEightBitDisplay) {
    TempDir dir;
    // Pixels are blue, green, red: {0, 0, 255} is red and {0, 255, 0} green. There is no colour
    // table to make a palette from, hence the cube below.
    const std::string file = dir.Write("rgb.bmp", Bmp(2, 1, 24, {}, 0, {{0, 0, 255, 0, 255, 0}}));
    DIBIMAGE dib;
    ASSERT_TRUE(LoadDib(file.c_str(), &dib));
    EXPECT_EQ(Pixel(dib.bitmap, 0, 0), wxColour(255, 0, 0));
    EXPECT_EQ(Pixel(dib.bitmap, 1, 0), wxColour(0, 255, 0));
    UpdatePaletteForPicture(dib, 8);
    EXPECT_TRUE(g_bPaletteValid);
    EXPECT_TRUE(g_bCubePalette);
    // 216 cube colours less white, the only reserved one among its levels.
    EXPECT_EQ(g_palApp.size(), 215u);
    for (const RGBQUAD& c : g_palApp) EXPECT_FALSE(IsReservedSystemColour(c.rgbRed, c.rgbGreen, c.rgbBlue));
    // The palette globals outlive the test, so they are set again for a display that needs no
    // palette.
    UpdatePaletteForPicture(dib, 32);
}

TEST(Dib, DibPaletteTakesAtMost216EntriesWithoutTheReservedColours) {
    std::vector<RGBQUAD> colours(256);
    // Entry i is grey i, which makes the result countable: the first 216 entries are greys 0 to
    // 215, and without the two reserved ones 214 remain. The gaps are not filled from grey 216 on,
    // or the count would be 216.
    for (int i = 0; i < 256; ++i) colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    CreateDibPalette(colours.data(), 256);
    // Black and grey 128 are reserved among the first 216 greys.
    EXPECT_EQ(g_palApp.size(), 214u);
    EXPECT_TRUE(IsReservedSystemColour(0, 128, 128));
    EXPECT_FALSE(IsReservedSystemColour(0, 128, 129));
    g_palApp.clear();
}

TEST(Dib, FilesThatAreNotSoundBitmapsAreRefused) {
    TempDir dir;
    // A 4 x 4 picture with rows of 12 bytes, 54 + 48 = 102 bytes in all. It loads as it stands, so
    // a refusal below comes from the change made to its copy.
    std::vector<BYTE> good = Bmp(4, 4, 24, {}, 0, {{}, {}, {}, {}});
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    const std::string text = "This is a text file given the extension .bmp, nothing more.\n";
    cases.push_back({"text.bmp", std::vector<BYTE>(text.begin(), text.end())});
    // Ends right after the file header.
    cases.push_back({"tiny.bmp", std::vector<BYTE>(good.begin(), good.begin() + 14)});
    cases.push_back({"cut.bmp", std::vector<BYTE>(good.begin(), good.end() - 1)});  // pixel bits short
    // Ends inside the info header, which would reach to byte 54.
    cases.push_back({"header.bmp", std::vector<BYTE>(good.begin(), good.begin() + 40)});
    // Copies the sound file and overwrites one field. Planes and depth are two bytes wide and need
    // word set: a four-byte write at 26 would change the depth at 28 as well.
    auto patched = [&](std::size_t at, DWORD v, bool word = false) {
        std::vector<BYTE> b = good;
        if (word)
            Put16(b, at, static_cast<WORD>(v));
        else
            Put32(b, at, v);
        return b;
    };
    cases.push_back({"bigheader.bmp", patched(14, 0x7FFFFFFF)});
    cases.push_back({"smallheader.bmp", patched(14, 12)});
    cases.push_back({"width.bmp", patched(18, 0)});
    // At 24 bits a pixel this width wraps to exactly 0 in 32-bit arithmetic (2^30 * 24 = 6 *
    // 2^32), so a row would seem to need no bytes.
    cases.push_back({"hugewidth.bmp", patched(18, 0x40000000)});
    cases.push_back({"depth.bmp", patched(28, 7, true)});
    cases.push_back({"planes.bmp", patched(26, 2, true)});
    cases.push_back({"compression.bmp", patched(30, 9)});
    std::vector<BYTE> pal = Bmp(2, 1, 8, {{1, 2, 3, 0}}, 1, {{0, 0}});
    Put32(pal, 46, 300);  // more colours than the depth has
    cases.push_back({"colours.bmp", pal});
    // One entry is there but 16 are claimed: such a table would end at 54 + 64 = 118, while the
    // file is cut to 60 bytes.
    std::vector<BYTE> table = Bmp(2, 1, 4, {{1, 2, 3, 0}}, 16, {{0}});  // table runs past the end
    cases.push_back({"table.bmp", std::vector<BYTE>(table.begin(), table.begin() + 60)});

    for (const Case& c : cases) {
        DIBIMAGE dib;
        // Start from a loaded picture: a refused file leaves none.
        const std::string ok = dir.Write("ok.bmp", good);
        ASSERT_TRUE(LoadDib(ok.c_str(), &dib)) << c.name;
        const std::string file = dir.Write(c.name, c.bytes);
        EXPECT_FALSE(LoadDib(file.c_str(), &dib)) << c.name;
        EXPECT_FALSE(dib.IsLoaded()) << c.name;
    }
    DIBIMAGE dib;
    EXPECT_FALSE(LoadDib(nullptr, &dib));
    EXPECT_FALSE(LoadDib("", &dib));
    EXPECT_FALSE(LoadDib((dir.path + "/missing.bmp").c_str(), &dib));
    EXPECT_FALSE(LoadDib(dir.path.c_str(), &dib));  // a folder
}

TEST(Dib, DrawDibTilesAlignedToTheScrolledContent) {
    TempDir dir;
    // 2 x 2: top row red, green; bottom row blue, white.
    const std::string file =
        dir.Write("tile.bmp", Bmp(2, 2, 24, {}, 0, {{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}}));
    DIBIMAGE dib;
    ASSERT_TRUE(LoadDib(file.c_str(), &dib));
    wxBitmap target(6, 6);
    {
        // The inner block ends the DC's life, which releases the bitmap before Pixel reads it.
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        // Scrolled by one column: the area's first column shows the picture's
        // second one.
        DrawDib(dc, 1, 0, wxRect(0, 0, 6, 6), dib);
    }
    // Target pixel (x, y) shows picture pixel ((x + 1) % 2, y % 2): (0, 0) gives the green at (1,
    // 0), and (5, 5) gives the blue at (0, 1).
    EXPECT_EQ(Pixel(target, 0, 0), wxColour(0, 255, 0));
    EXPECT_EQ(Pixel(target, 1, 0), wxColour(255, 0, 0));
    EXPECT_EQ(Pixel(target, 0, 1), wxColour(255, 255, 255));
    EXPECT_EQ(Pixel(target, 5, 5), wxColour(0, 0, 255));
    // Only the rectangle is painted.
    wxBitmap inner(6, 6);
    {
        wxMemoryDC dc(inner);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        DrawDib(dc, 0, 0, wxRect(3, 3, 2, 2), dib);
    }
    EXPECT_EQ(Pixel(inner, 2, 2), wxColour(0, 0, 0));
    // Tiles count from the area's origin, not from the rectangle's corner: (3, 3) is picture pixel
    // (1, 1), white. Counted from the corner it would be red.
    EXPECT_EQ(Pixel(inner, 3, 3), wxColour(255, 255, 255));  // odd column, odd row
    EXPECT_EQ(Pixel(inner, 4, 4), wxColour(255, 0, 0));
    // The rectangle covers columns and rows 3 and 4, so 5 is the first one past it and stays
    // black.
    EXPECT_EQ(Pixel(inner, 5, 5), wxColour(0, 0, 0));
}
