#include "views/program_font.h"

#include <cstdlib>
#include <cstring>

#include "foundation/settings/settings.h"
#include "platform/cp1250.h"

wxFont ProgramFont(const LOGFONT& lf) {
    // A negative height is the character height in pixels, a positive one
    // the cell height; either way a pixel size.
    const int pixels = std::max(6, std::abs(static_cast<int>(lf.lfHeight)));
    const std::string face =
        platform::Cp1250ToUtf8(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
    wxFontInfo info(wxSize(0, pixels));
    info.FaceName(wxString::FromUTF8(face)).Bold(lf.lfWeight >= 700).Italic(lf.lfItalic != 0);
    return wxFont(info);
}
