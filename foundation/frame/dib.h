// The user's background picture (a BMP file chosen in the display settings)
// that the configuration views and archive graphs tile behind their drawing,
// and the application palette for 8-bit displays.
#pragma once

#include <wx/bitmap.h>

#include <cstddef>
#include <span>
#include <vector>

#include "platform/win_types.h"

class wxDC;

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBQUAD) == 4);

// Where the parts of a bitmap file lie, after every length was checked
// against the file.
struct BmpLayout {
    BITMAPINFOHEADER header{};
    std::size_t colourTableOffset = 0;  // from the start of the file
    UINT nColours = 0;
    std::size_t bitsOffset = 0;
};

// Checks a whole bitmap file in memory: the signature, the header and that
// the colour table and the pixel bits lie inside the file. False for any file
// that is not a bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel.
bool ParseBmpFile(std::span<const BYTE> file, BmpLayout* layout);

// A loaded bitmap file: the bitmap information (header and colour table)
// followed by the pixel bits, in one block, and the picture ready to draw.
struct DIBIMAGE {
    std::vector<BYTE> block;  // header, colour table, pixel bits
    const BITMAPINFOHEADER* pInfo = nullptr;
    const BYTE* pBits = nullptr;
    std::vector<RGBQUAD> colours;
    wxBitmap bitmap;
    bool IsLoaded() const { return pInfo != nullptr && bitmap.IsOk(); }
};

// The background picture of the display settings.
extern DIBIMAGE g_dibBackground;

// Frees the old picture and loads path. False (and no picture) for no path,
// a file that cannot be read, is shorter than 15 bytes, or is not a bitmap.
bool LoadDib(const char* path, DIBIMAGE* pDib);
void FreeDib(DIBIMAGE* pDib);
// Tiles the picture over rect, aligned to its size in the scrolled
// content's coordinates, so that the pattern moves with the content.
void DrawDib(wxDC& dc, int scrollX, int scrollY, const wxRect& rect, const DIBIMAGE& dib);

// The application palette, used only on a display of 8 bits per pixel while
// a background picture is loaded.
extern std::vector<RGBQUAD> g_palApp;
extern bool g_bPaletteValid;
extern bool g_bCubePalette;

// True for the fifteen colours that the system keeps and no palette built
// here contains.
bool IsReservedSystemColour(BYTE red, BYTE green, BYTE blue);
// The 6 x 6 x 6 colour cube of the levels 255, 221, 187, 153, 119 and 85
// (red outermost), without the reserved colours; replaces g_palApp.
void CreateCubePalette();
// The first entries (at most 216) of a colour table, without the reserved
// colours; replaces g_palApp.
void CreateDibPalette(const RGBQUAD* colours, UINT count);
// The palette step of loading a picture for a display of the given depth.
void UpdatePaletteForPicture(const DIBIMAGE& dib, int displayDepth);
