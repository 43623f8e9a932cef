// Helpers of the drawing tests: a white bitmap to draw on, pixel
// probes, the drawing context of a screen pass and the screenshot folder.
#pragma once

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cmath>
#include <functional>
#include <string>

#include "units/gui/draw_context.h"

namespace drawing_test {

inline wxFont TestFont() { return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).FaceName("DejaVu Sans")); }

// Draws into a white w x h bitmap with black text and returns the picture.
inline wxImage Draw(int w, int h, const std::function<void(wxMemoryDC&)>& draw) {
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(TestFont());
        dc.SetTextForeground(*wxBLACK);
        dc.SetTextBackground(*wxWHITE);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

inline COLORREF At(const wxImage& image, int x, int y) {
    return static_cast<COLORREF>(image.GetRed(x, y)) | static_cast<COLORREF>(image.GetGreen(x, y)) << 8 |
           static_cast<COLORREF>(image.GetBlue(x, y)) << 16;
}

// The pixel at the angle (degrees counter-clockwise from 3 o'clock) and the
// radius around (cx, cy).
inline COLORREF AtAngle(const wxImage& image, int cx, int cy, double angle, double radius) {
    const double rad = angle * 3.14159265358979 / 180.0;
    return At(image, static_cast<int>(std::lround(cx + std::cos(rad) * radius)),
              static_cast<int>(std::lround(cy - std::sin(rad) * radius)));
}

// The context of a screen pass over the whole bitmap, with the test font.
inline DRAWCONTEXT ScreenContext(wxDC& dc, int w, int h, bool draw = true) {
    DRAWCONTEXT ctx;
    ctx.font = TestFont();
    dc.SetFont(ctx.font);
    ctx.cx = dc.GetCharWidth();
    ctx.cy = dc.GetCharHeight();
    ctx.x = ctx.cx;
    ctx.y = ctx.cy / 2;
    ctx.bDraw = draw;
    ctx.rcClip = {0, 0, w, h};
    return ctx;
}

inline void SaveArtifact(const wxImage& image, const std::string& name) {
    const wxString folder = ZOLVANTA_ARTIFACT_DIR;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(image.SaveFile(folder + "/" + wxString::FromUTF8(name) + ".png", wxBITMAP_TYPE_PNG)) << name;
}

inline constexpr COLORREF kWhite = 0xFFFFFF;
inline constexpr COLORREF kBlue = 0xFF0000;
inline constexpr COLORREF kRed = 0x0000FF;
inline constexpr COLORREF kPurple = 0x800080;
inline constexpr COLORREF kMagenta = 0xFF00FF;

}  // namespace drawing_test
