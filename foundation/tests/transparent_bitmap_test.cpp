/*
 * Draws a small magenta picture with a blue centre onto a green 8x8 target and reads the pixels
 * back, to check that magenta lets the green through at natural and scaled size.
 */
#include "foundation/gui/transparent_bitmap.h"

#include <gtest/gtest.h>
#include <cstring>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/wx.h>

namespace {

// 4x4 picture: magenta everywhere except a blue 2x2 block in the middle.
wxBitmap Picture() {
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 255, 0, 255);
    image.SetRGB(wxRect(1, 1, 2, 2), 0, 0, 255);
    return wxBitmap(image);
}

// A cx of 0 selects the overload without a size; cy is then ignored.
wxImage DrawOnGreen(CTransparentBitmap& bitmap, int cx, int cy) {
    wxBitmap target(8, 8, 24);
    {
        // The inner scope ends the DC, which releases the target bitmap before it is converted.
        wxMemoryDC dc(target);
        dc.SetBackground(wxBrush(wxColour(0, 255, 0)));
        dc.Clear();
        if (cx)
            bitmap.DrawTransparent(dc, 2, 2, cx, cy);
        else
            bitmap.DrawTransparent(dc, 2, 2);
    }
    return target.ConvertToImage();
}

}  // namespace

TEST(TransparentBitmap, CornerColourShowsTheBackground) {
    CTransparentBitmap bitmap;
    bitmap.SetBitmap(Picture());
    EXPECT_EQ(bitmap.GetWidth(), 4);
    EXPECT_EQ(bitmap.GetHeight(), 4);
    const wxImage out = DrawOnGreen(bitmap, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Drawn at 2, the blue pixels 1..2 land on 3..4.
            const bool inside = x >= 3 && x <= 4 && y >= 3 && y <= 4;
            // Magenta has blue 255 too, so a border pixel left undropped fails here as well.
            EXPECT_EQ(out.GetBlue(x, y), inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(out.GetGreen(x, y), inside ? 0 : 255) << x << "," << y;
        }
}

TEST(TransparentBitmap, NaturalSizeScalingEqualsPlainDraw) {
    CTransparentBitmap a, b;
    a.SetBitmap(Picture());
    b.SetBitmap(Picture());
    const wxImage plain = DrawOnGreen(a, 0, 0);
    const wxImage sized = DrawOnGreen(b, 4, 4);
    ASSERT_EQ(plain.GetWidth(), sized.GetWidth());
    // wxImage keeps three bytes per pixel without row padding, hence 192 bytes.
    EXPECT_EQ(0, memcmp(plain.GetData(), sized.GetData(), 8 * 8 * 3));

    CTransparentBitmap c;
    c.SetBitmap(Picture());
    const wxImage doubled = DrawOnGreen(c, 8, 8);  // 2..9: the corner stays green
    EXPECT_EQ(doubled.GetGreen(2, 2), 255);
    // Doubled, the blue block covers 4..7, so (5,5) lies inside it; the loose bounds leave room
    // for blended colours.
    EXPECT_GT(doubled.GetBlue(5, 5), 128);
    EXPECT_LT(doubled.GetGreen(5, 5), 128);
}
