#include "shell/program_font.h"

#include <wx/dcscreen.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int ScreenDpi() {
    const int dpi = wxScreenDC().GetPPI().y;
    return dpi > 0 ? dpi : 96;
}

}  // namespace

wxFont FontFromLogFont(const LOGFONT& lf) {
    // A negative height is the character height in pixels, a positive one
    // the cell height; both come close enough to the point size.
    const double pixels = std::abs(static_cast<double>(lf.lfHeight));
    const double points = pixels > 0 ? pixels * 72.0 / ScreenDpi() : 9.0;
    wxFontInfo info(points);
    char face[sizeof lf.lfFaceName + 1] = {};
    std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
    info.FaceName(wxString::FromUTF8(face))
        .Italic(lf.lfItalic != 0)
        .Underlined(lf.lfUnderline != 0)
        .Strikethrough(lf.lfStrikeOut != 0);
    if (lf.lfWeight > 0) info.Weight(std::clamp(static_cast<int>(lf.lfWeight), 1, 1000));
    return wxFont(info);
}

void StoreFontInLogFont(const wxFont& font, LOGFONT* lf) {
    lf->lfHeight = -static_cast<LONG>(std::lround(font.GetFractionalPointSize() * ScreenDpi() / 72.0));
    lf->lfWidth = 0;
    lf->lfWeight = font.GetNumericWeight();
    lf->lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    lf->lfUnderline = font.GetUnderlined();
    lf->lfStrikeOut = font.GetStrikethrough();
    // The face name is cut to the field, never inside a character.
    const wxString faceName = font.GetFaceName();
    const wxScopedCharBuffer utf8 = faceName.utf8_str();
    std::size_t n = std::min(std::strlen(utf8.data()), sizeof lf->lfFaceName - 1);
    while (n > 0 && (static_cast<unsigned char>(utf8.data()[n]) & 0xC0) == 0x80) --n;
    std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
    std::memcpy(lf->lfFaceName, utf8.data(), n);
}
