#include "foundation/gui/program_font.h"

#include <wx/dcscreen.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/cp1250.h"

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
    // The record keeps its face name in Windows-1250, as the settings file.
    const std::string face =
        platform::Cp1250ToUtf8(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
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
    // The face name in Windows-1250 (one byte a character), cut to the
    // field with its terminating zero.
    const std::string face = platform::Utf8ToCp1250(font.GetFaceName().utf8_string());
    const std::size_t n = std::min(face.size(), sizeof lf->lfFaceName - 1);
    std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
    std::memcpy(lf->lfFaceName, face.data(), n);
}
