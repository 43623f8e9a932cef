/*
 * Loads a BMP file into a DIBIMAGE, tiles it behind a window's drawing and keeps the palette for
 * 8-bit displays. LoadDib reads the whole file into memory, has ParseBmpFile check its lengths and
 * only then lets wxImage decode it; the offsets found by the check also locate the colours and
 * pixel bits that are kept. Loading ends with UpdatePaletteForPicture, which rebuilds or clears
 * the global palette. DrawDib uses only the decoded bitmap.
 */
#include "foundation/frame/dib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

DIBIMAGE g_dibBackground;
std::vector<RGBQUAD> g_palApp;
bool g_bPaletteValid = false;
bool g_bCubePalette = false;

namespace {

// A background picture larger than this is not a background picture.
constexpr std::size_t kMaxFileSize = 256u * 1024u * 1024u;

constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// Copies the bytes out instead of casting a pointer into the buffer. The caller must have checked
// that offset + sizeof(T) lies inside data, as nothing is checked here.
template <class T>
T ReadAt(std::span<const BYTE> data, std::size_t offset) {
    T value;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

}  // namespace

bool ParseBmpFile(std::span<const BYTE> file, BmpLayout* layout) {
    constexpr std::size_t kFileHeader = sizeof(BITMAPFILEHEADER);
    if (file.size() < 15 || file.size() < kFileHeader + sizeof(BITMAPINFOHEADER)) return false;
    const auto fileHeader = ReadAt<BITMAPFILEHEADER>(file, 0);
    if (fileHeader.bfType != 0x4D42) return false;
    const auto info = ReadAt<BITMAPINFOHEADER>(file, kFileHeader);
    // The Windows bitmap header and its later extensions (V4, V5).
    if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biSize > file.size() - kFileHeader) return false;
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN || info.biPlanes != 1) return false;
    const WORD bpp = info.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const DWORD compression = info.biCompression;
    if (compression == BI_RLE8 && bpp != 8) return false;
    if (compression == BI_RLE4 && bpp != 4) return false;
    if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) return false;
    if (compression > BI_BITFIELDS) return false;

    // The colour table: biClrUsed entries when given, else the full table of
    // a palette picture and none for 16, 24 and 32 bits.
    std::uint64_t colours = info.biClrUsed;
    // A count of 0 means the full table: 2 entries for 1 bit, 16 for 4 bits, 256 for 8 bits.
    if (colours == 0 && bpp <= 8) colours = 1u << bpp;
    if (bpp <= 8 && colours > (1u << bpp)) return false;
    if (colours > 256) return false;
    std::uint64_t tableOffset = kFileHeader + info.biSize;
    // Three colour masks follow a plain 40-byte header for bit fields.
    if (compression == BI_BITFIELDS && info.biSize == sizeof(BITMAPINFOHEADER)) tableOffset += 12;
    std::uint64_t bitsOffset = tableOffset + colours * sizeof(RGBQUAD);
    if (bitsOffset > file.size()) return false;
    // The offset in the file header counts only when it lies past the colour table and inside the
    // file; otherwise the bits are taken to follow the table directly. With a 40-byte header and
    // 256 colours that is 14 + 40 + 1024 = 1078.
    if (fileHeader.bfOffBits >= bitsOffset && fileHeader.bfOffBits < file.size()) bitsOffset = fileHeader.bfOffBits;

    const std::uint64_t height = info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
    std::uint64_t bitsSize;
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) /
        // 32 = 8 units, so 32 bytes. The 64-bit type keeps large widths from overflowing.
        const std::uint64_t stride = ((static_cast<std::uint64_t>(info.biWidth) * bpp + 31) / 32) * 4;
        bitsSize = stride * height;
    } else {
        if (info.biHeight < 0) return false;  // run-length pictures are bottom-up
        // The length of run-length data does not follow from width and height, so the header has
        // to give it.
        bitsSize = info.biSizeImage;
        if (bitsSize == 0) return false;
    }
    // bitsOffset is at most the file size by now, so the subtraction cannot wrap.
    if (bitsSize > file.size() - bitsOffset) return false;

    if (layout) {
        layout->header = info;
        layout->colourTableOffset = static_cast<std::size_t>(tableOffset);
        layout->nColours = static_cast<UINT>(colours);
        layout->bitsOffset = static_cast<std::size_t>(bitsOffset);
    }
    return true;
}

void FreeDib(DIBIMAGE* pDib) {
    if (!pDib) return;
    pDib->block.clear();
    pDib->block.shrink_to_fit();
    pDib->pInfo = nullptr;
    pDib->pBits = nullptr;
    pDib->colours.clear();
    pDib->bitmap = wxBitmap();
}

bool LoadDib(const char* path, DIBIMAGE* pDib) {
    if (!pDib) return false;
    // Freed before any check, so that each failure below leaves no picture instead of the old one.
    FreeDib(pDib);
    if (!path || !*path) return false;

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::vector<BYTE> file;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 15 &&
              static_cast<std::uint64_t>(st.st_size) <= kMaxFileSize;
    if (ok) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        file.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < file.size()) {
            const ssize_t n = ::read(fd, file.data() + done, file.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // A file that shrank while it was read is taken as far as it went.
        file.resize(done);
    }
    ::close(fd);
    BmpLayout layout;
    if (!ok || !ParseBmpFile(file, &layout)) return false;

    // Only a checked file reaches the picture decoder, from memory.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
    wxMemoryInputStream in(file.data(), file.size());
    wxImage image;
    {
        wxLogNull quiet;
        if (!image.LoadFile(in, wxBITMAP_TYPE_BMP) || !image.IsOk()) return false;
    }
    wxBitmap bitmap(image);
    if (!bitmap.IsOk()) return false;

    // The block starts after the file header, so file offsets shrink by 14: bits at 1078 are at
    // 1064 here. pInfo and pBits point into this vector and hold only while it is not reallocated.
    pDib->block.assign(file.begin() + sizeof(BITMAPFILEHEADER), file.end());
    pDib->pInfo = reinterpret_cast<const BITMAPINFOHEADER*>(pDib->block.data());
    pDib->pBits = pDib->block.data() + (layout.bitsOffset - sizeof(BITMAPFILEHEADER));
    pDib->colours.resize(layout.nColours);
    if (layout.nColours)
        std::memcpy(pDib->colours.data(), file.data() + layout.colourTableOffset, layout.nColours * sizeof(RGBQUAD));
    pDib->bitmap = bitmap;
    UpdatePaletteForPicture(*pDib, wxDisplayDepth());
    return true;
}

void DrawDib(wxDC& dc, int scrollX, int scrollY, const wxRect& rect, const DIBIMAGE& dib) {
    if (!dib.IsLoaded() || rect.IsEmpty()) return;
    const int w = dib.bitmap.GetWidth();
    const int h = dib.bitmap.GetHeight();
    if (w <= 0 || h <= 0) return;
    // C++ gives a negative remainder for a negative number; this one is always 0..m-1, so -15 with
    // m = 100 gives 85.
    auto mod = [](long long a, int m) { return static_cast<int>(((a % m) + m) % m); };
    // The first tile starts at or before the edge of rect, on a tile border of the content. With w
    // = 100, scrollX = 30 and rect.x = 0 it starts at -30; the clipper cuts off what lies outside.
    const int x0 = rect.x - mod(static_cast<long long>(scrollX) + rect.x, w);
    const int y0 = rect.y - mod(static_cast<long long>(scrollY) + rect.y, h);
    wxMemoryDC source;
    source.SelectObjectAsSource(dib.bitmap);
    wxDCClipper clip(dc, rect);
    for (int y = y0; y <= rect.GetBottom(); y += h)
        for (int x = x0; x <= rect.GetRight(); x += w) dc.Blit(x, y, w, h, &source, 0, 0);
}

bool IsReservedSystemColour(BYTE r, BYTE g, BYTE b) {
    static const BYTE reserved[15][3] = {
        {0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 0, 255},     {0, 255, 0},
        {255, 255, 0}, {255, 0, 255},   {0, 255, 255}, {128, 128, 128}, {128, 0, 0},
        {0, 0, 128},   {0, 128, 0},     {128, 128, 0}, {128, 0, 128},   {0, 128, 128},
    };
    for (const auto& c : reserved)
        if (c[0] == r && c[1] == g && c[2] == b) return true;
    return false;
}

// Of the 216 combinations only white is reserved, as the other reserved colours contain a 0 or 128
// that is no level here. The palette gets 215 entries.
void CreateCubePalette() {
    static const BYTE levels[6] = {255, 221, 187, 153, 119, 85};
    g_palApp.clear();
    for (BYTE r : levels)
        for (BYTE g : levels)
            for (BYTE b : levels)
                if (!IsReservedSystemColour(r, g, b)) g_palApp.push_back(RGBQUAD{b, g, r, 0});
}

void CreateDibPalette(const RGBQUAD* colours, UINT count) {
    g_palApp.clear();
    if (!colours) return;
    // The limit applies before the reserved colours are dropped: of 256 colours the last 40 are
    // not looked at, and the result can be shorter than 216.
    const UINT n = count < 216 ? count : 216;
    for (UINT i = 0; i < n; ++i)
        if (!IsReservedSystemColour(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue))
            g_palApp.push_back(RGBQUAD{colours[i].rgbBlue, colours[i].rgbGreen, colours[i].rgbRed, 0});
}

// A 4- or 8-bit picture uses its own colours only if its header states their number; with
// biClrUsed 0 it gets the cube, although dib.colours then holds a full table. Any other display
// depth, or no picture, empties the palette.
void UpdatePaletteForPicture(const DIBIMAGE& dib, int displayDepth) {
    if (displayDepth != 8 || !dib.pInfo) {
        g_palApp.clear();
        g_bPaletteValid = false;
        g_bCubePalette = false;
        return;
    }
    const WORD bpp = dib.pInfo->biBitCount;
    if ((bpp == 4 || bpp == 8) && dib.pInfo->biClrUsed != 0) {
        CreateDibPalette(dib.colours.data(), static_cast<UINT>(dib.colours.size()));
        g_bCubePalette = false;
    } else {
        CreateCubePalette();
        g_bCubePalette = true;
    }
    g_bPaletteValid = true;
}
