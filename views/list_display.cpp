#include "views/list_display.h"

#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "foundation/gui/program_font.h"
#include "foundation/settings/settings.h"
#include "views/tt_list_view.h"

wxColour FromColorRef(DWORD c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void ApplyListDisplaySettings(wxListCtrl& list, const Settings& s, const wxFont& listFont) {
    long style = list.GetWindowStyleFlag() & ~(wxLC_HRULES | wxLC_VRULES);
    if (s.bGridLines) style |= wxLC_HRULES | wxLC_VRULES;
    if (style != list.GetWindowStyleFlag()) list.SetWindowStyleFlag(style);
    list.SetFont(s.bUseOwnFont ? FontFromLogFont(s.logFont) : listFont);
    list.SetTextColour(s.bUseTextColor ? FromColorRef(s.crText)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    if (s.bUseBackColor)
        back = s.nBackgroundMode == 1 ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE) : wxColour(192, 192, 192);
    list.SetBackgroundColour(back);
}

CListHoverSelect::CListHoverSelect(CTTListView& list) : m_list(list) {
    m_list.GetMainWindow()->Bind(wxEVT_MOTION, &CListHoverSelect::OnMotion, this);
}

void CListHoverSelect::Configure(const Settings& s) {
    m_bOn = s.bAutoSelect != FALSE;
    m_nDelay = s.nAutoSelectTime;
    if (!m_bOn) Stop();
}

void CListHoverSelect::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (m_bOn) StartOnce(std::max(1, m_nDelay));
}

void CListHoverSelect::Notify() {
    const wxPoint pt = m_list.GetMainWindow()->ScreenToClient(wxGetMousePosition());
    int flags = 0;
    const long row = m_list.HitTest(pt, flags);
    if (row >= 0 && !(m_list.GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
        m_list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}
