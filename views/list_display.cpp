/*
 * Applies the program-wide display settings to one list: rules, font, text colour and background.
 * A choice left off falls back to the system colour or the caller's font.
 */
#include "views/list_display.h"

#include <wx/listctrl.h>
#include <wx/settings.h>

#include "foundation/gui/program_font.h"
#include "foundation/settings/settings.h"

wxColour FromColorRef(DWORD c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void ApplyListDisplaySettings(wxListCtrl& list, const Settings& s, const wxFont& listFont) {
    long style = list.GetWindowStyleFlag() & ~(wxLC_HRULES | wxLC_VRULES);
    if (s.bGridLines) style |= wxLC_HRULES | wxLC_VRULES;
    // Compared first, so an unchanged style is not set again.
    if (style != list.GetWindowStyleFlag()) list.SetWindowStyleFlag(style);
    list.SetFont(s.bUseOwnFont ? FontFromLogFont(s.logFont) : listFont);
    list.SetTextColour(s.bUseTextColor ? FromColorRef(s.crText) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // Mode 1 takes the system's button face; every other mode gives the fixed grey 192, 192, 192.
    if (s.bUseBackColor)
        back = s.nBackgroundMode == 1 ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE) : wxColour(192, 192, 192);
    list.SetBackgroundColour(back);
}
