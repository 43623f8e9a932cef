// The display settings every report list applies alike: grid lines, the
// program font or the list's own, the text colour and the background, and
// the selection of the row the mouse rests on.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/timer.h>

#include "platform/win_types.h"

class CTTListView;
class wxListCtrl;
class wxMouseEvent;
struct Settings;

wxColour FromColorRef(DWORD c);
// listFont: the list's own font, used when the settings want no font of
// their own.
void ApplyListDisplaySettings(wxListCtrl& list, const Settings& s, const wxFont& listFont);

// With the settings' automatic selection on, the row under the mouse is
// selected once the mouse has rested the settings' hover time on it.
class CListHoverSelect : public wxTimer {
public:
    explicit CListHoverSelect(CTTListView& list);
    void Configure(const Settings& s);
    void Notify() override;

private:
    void OnMotion(wxMouseEvent& event);

    CTTListView& m_list;
    bool m_bOn = false;
    int m_nDelay = 0;
};
