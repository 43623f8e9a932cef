// CTransparentBitmap: a bitmap that draws with one colour transparent, the
// colour of its top-left pixel.
#pragma once

#include <wx/bitmap.h>

class wxDC;

class CTransparentBitmap {
public:
    CTransparentBitmap() = default;

    bool LoadFromResource(unsigned id);
    void SetBitmap(const wxBitmap& bitmap);
    bool IsOk() const { return m_bitmap.IsOk(); }

    void UpdateSize();
    int GetWidth();
    int GetHeight();

    // Builds the mask: pixels of the corner colour become transparent.
    void CreateMask();
    void DrawTransparent(wxDC& dc, int x, int y);
    // Scaled to cx by cy; at the natural size the same as the call above.
    void DrawTransparent(wxDC& dc, int x, int y, int cx, int cy);

private:
    wxBitmap m_bitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bMasked = false;
};
