// The display settings that every report list of the program follows: grid
// lines, the program's own font or the list's, text and background colours.
#pragma once

#include <wx/colour.h>

#include "platform/win_types.h"

class wxFont;
class wxListCtrl;
struct Settings;

void ApplyListDisplaySettings(wxListCtrl& list, const Settings& settings, const wxFont& listFont);

// A colour of the settings (0xBBGGRR).
wxColour FromColorRef(DWORD colorRef);
