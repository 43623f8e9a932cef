/*
 * Holds a bitmap and draws it with its corner colour left out. The mask is built on the first draw
 * and kept until SetBitmap brings another picture; the size is cached in the same way on first
 * request. The scaled draw works on a temporary copy, so the stored bitmap keeps its natural size.
 */
#include "foundation/gui/transparent_bitmap.h"

#include <wx/dc.h>
#include <wx/image.h>

#include "foundation/gui/resource_bitmap.h"

bool CTransparentBitmap::LoadFromResource(unsigned id) {
    SetBitmap(LoadResourceBitmap(id));
    return IsOk();
}

void CTransparentBitmap::SetBitmap(const wxBitmap& bitmap) {
    m_bitmap = bitmap;
    // Zero marks the size as unknown, so the next GetWidth or GetHeight measures the new bitmap.
    m_nWidth = m_nHeight = 0;
    m_bMasked = false;
}

void CTransparentBitmap::UpdateSize() {
    m_nWidth = m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0;
    m_nHeight = m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0;
}

int CTransparentBitmap::GetWidth() {
    if (!m_nWidth || !m_nHeight) UpdateSize();
    return m_nWidth;
}

int CTransparentBitmap::GetHeight() {
    if (!m_nWidth || !m_nHeight) UpdateSize();
    return m_nHeight;
}

void CTransparentBitmap::CreateMask() {
    if (!m_bitmap.IsOk()) return;
    wxImage image = m_bitmap.ConvertToImage();
    // Without an alpha channel the colour mask alone decides what shows.
    if (image.HasAlpha()) image.ClearAlpha();
    image.SetMaskColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    m_bitmap = wxBitmap(image);
    m_bMasked = true;
}

void CTransparentBitmap::DrawTransparent(wxDC& dc, int x, int y) {
    if (!m_bitmap.IsOk()) return;
    if (!m_bMasked) CreateMask();
    dc.DrawBitmap(m_bitmap, x, y, true);
}

void CTransparentBitmap::DrawTransparent(wxDC& dc, int x, int y, int cx, int cy) {
    if (!m_bitmap.IsOk() || cx <= 0 || cy <= 0) return;
    if (cx == GetWidth() && cy == GetHeight()) return DrawTransparent(dc, x, y);
    if (!m_bMasked) CreateMask();
    // The picture is stretched smoothly; the mask is stretched on its own
    // without blending, so no pixel turns half transparent.
    wxImage image = m_bitmap.ConvertToImage();
    const unsigned char r = image.GetMaskRed(), g = image.GetMaskGreen(), b = image.GetMaskBlue();
    wxImage mask(image.GetWidth(), image.GetHeight());
    for (int py = 0; py < image.GetHeight(); ++py)
        for (int px = 0; px < image.GetWidth(); ++px) {
            const bool transparent =
                image.GetRed(px, py) == r && image.GetGreen(px, py) == g && image.GetBlue(px, py) == b;
            const unsigned char v = transparent ? 0 : 255;
            mask.SetRGB(px, py, v, v, v);
        }
    // Switched off before smoothing, because blended pixels would no longer match the mask colour
    // exactly.
    image.SetMask(false);
    image.Rescale(cx, cy, wxIMAGE_QUALITY_HIGH);
    mask.Rescale(cx, cy, wxIMAGE_QUALITY_NEAREST);
    wxBitmap scaled(image);
    // Black is the transparent part, matching the 0 written for such pixels above. The bitmap
    // takes ownership of the mask.
    scaled.SetMask(new wxMask(wxBitmap(mask), *wxBLACK));
    dc.DrawBitmap(scaled, x, y, true);
}
