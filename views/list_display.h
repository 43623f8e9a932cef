// The display settings every report list applies alike: grid lines, the
// program font or the list's own, the text colour and the background.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include "platform/win_types.h"

class wxListCtrl;
struct Settings;

wxColour FromColorRef(DWORD c);
// listFont: the list's own font, used when the settings want no font of
// their own.
void ApplyListDisplaySettings(wxListCtrl& list, const Settings& s, const wxFont& listFont);
