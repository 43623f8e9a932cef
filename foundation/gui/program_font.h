// The program font of the settings (a Windows font record) as a wx font and
// back.
#pragma once

#include <wx/font.h>

#include "foundation/settings/settings.h"

wxFont FontFromLogFont(const LOGFONT& lf);
// Stores size, weight, style and face of font; the record's other fields
// stay as they are.
void StoreFontInLogFont(const wxFont& font, LOGFONT* lf);
