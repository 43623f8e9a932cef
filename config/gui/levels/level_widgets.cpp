/*
 * Supplies the shared parts of the level dialogs: a level number kept in step between an edit and
 * a spin button, a read-only program graph, and helpers that move times, dates and ticks between
 * controls and data. A typed or spun number is wrapped and shown in both controls before the
 * callback hears of it, while SetLevel called from code reports nothing. The preview keeps a bare
 * pointer to the entry it draws, so that entry must stay alive while it is shown. When a control
 * is missing or cannot be read, the read helpers leave the earlier value in place.
 */
#include "config/gui/levels/level_widgets.h"

#include <wx/checklst.h>
#include <wx/datectrl.h>
#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "units/draw_geometry.h"
#include "units/gui/program_drawing.h"

wxString ToWxString(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

wxDialog* WithLayout(wxDialog* dialog, wxWindow* parent, const char* layout) {
    LoadDialogLayout(dialog, parent, layout);
    return dialog;
}

// Finds its controls by id, so the layout must already be loaded into the dialog. A missing edit
// or spin button is skipped, and onChange may be empty.
CLevelNumber::CLevelNumber(wxDialog* dialog, std::function<void(int)> onChange)
    : m_pDialog(dialog), m_onChange(std::move(onChange)) {
    m_pEdit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_LEVEL));
    m_pSpin = dynamic_cast<wxSpinButton*>(dialog->FindWindow(IDC_SPIN));
    if (m_pSpin) {
        // One step beyond each end, so that spinning past it wraps.
        m_pSpin->SetRange(0, kLevelCount + 1);
        m_pSpin->SetValue(1);
        m_pSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { OnSpin(e.GetPosition()); });
    }
    if (m_pEdit) {
        m_pEdit->ChangeValue("1");
        m_pEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnText(); });
    }
    ShowPriority();
}

void CLevelNumber::SetLevel(int level) {
    m_nLevel = WrapLevelNumber(level);
    // ChangeValue sends no text event. SetValue would send one and run OnText again from within
    // this call.
    if (m_pEdit) m_pEdit->ChangeValue(wxString::Format("%d", m_nLevel));
    if (m_pSpin) m_pSpin->SetValue(m_nLevel);
    ShowPriority();
}

void CLevelNumber::ShowPriority() {
    if (auto* s = dynamic_cast<wxStaticText*>(m_pDialog->FindWindow(IDC_PRIORITY)))
        s->SetLabel(ToWxString(LevelPriorityWord(m_nLevel - 1)));
}

void CLevelNumber::OnText() {
    long typed = 0;
    // Text that is no number, such as an edit just emptied, keeps the current level, so the user
    // can clear the field and type.
    if (!m_pEdit->GetValue().ToLong(&typed)) return;
    // The clamp keeps the cast to int in range. Its ends still lie outside 1 to 4, so 500 becomes
    // 99 and is left to the wrapping.
    SetLevel(static_cast<int>(std::clamp<long>(typed, -1, 99)));
    if (m_onChange) m_onChange(m_nLevel);
}

void CLevelNumber::OnSpin(int position) {
    // Spinning up from 4 gives position 5, which becomes level 1. SetLevel also moves the button
    // to 1, so it has room to step again.
    SetLevel(position);
    if (m_onChange) m_onChange(m_nLevel);
}

CProgramPreview::CProgramPreview(wxWindow* placeholder)
    : wxWindow(placeholder, wxID_ANY, wxPoint(0, 0), placeholder->GetClientSize()) {
    // wxAutoBufferedPaintDC needs this style; OnPaint then clears the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CProgramPreview::OnPaint, this);
    Bind(wxEVT_MOTION, &CProgramPreview::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
        if (m_report) m_report(false, 0, 0);
    });
    // Follows the placeholder, whose size can change after this window is made. Skip leaves the
    // event to the placeholder's other handlers.
    placeholder->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        SetSize(e.GetSize());
        e.Skip();
    });
}

void CProgramPreview::ShowProgram(const PROGRAMCHOICE* entry) {
    m_pShown = entry;
    Refresh();
}

void CProgramPreview::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(GetParent()->GetBackgroundColour());
    dc.Clear();
    if (!m_pShown) return;
    const wxSize size = GetClientSize();
    DrawGraphArea(dc, static_cast<int>(m_pShown->type), m_pShown->values, DrawRect{0, 0, size.x, size.y});
}

void CProgramPreview::OnMouse(wxMouseEvent& event) {
    event.Skip();
    if (!m_report) return;
    UINT hour = 0, value = 0;
    const wxSize size = GetClientSize();
    // Without a shown program the point test is not run, and the report is "outside" with hour and
    // value 0.
    const bool inside = m_pShown && PointToProgram(static_cast<int>(m_pShown->type), event.GetX(), event.GetY(),
                                                   size.x, size.y, &hour, &value, nullptr);
    m_report(inside, std::min<UINT>(hour, 23), value);
}

void ShowPickerDate(wxWindow* dialog, int id, int day, int month, int year) {
    auto* picker = dynamic_cast<wxDatePickerCtrl*>(dialog->FindWindow(id));
    if (!picker) return;
    // The month is tested first because the day count of a month is only defined for 1 to 12. A
    // date that does not exist, such as 30 February or an all-zero one, shows as 1 January 1996.
    if (month < 1 || month > 12 || day < 1 || day > wxDateTime::GetNumberOfDays(wxDateTime::Month(month - 1), year))
        day = 1, month = 1, year = 1996;
    picker->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Month(month - 1), year));
}

bool ReadPickerDate(wxWindow* dialog, int id, int* day, int* month, int* year) {
    auto* picker = dynamic_cast<wxDatePickerCtrl*>(dialog->FindWindow(id));
    if (!picker || !picker->GetValue().IsValid()) return false;
    const wxDateTime d = picker->GetValue();
    *day = d.GetDay();
    *month = d.GetMonth() + 1;
    *year = d.GetYear();
    return true;
}

void ShowLevelTime(wxWindow* dialog, const LevelTimeControls& ids, const LevelTime& t) {
    SetDlgItemNumber(dialog, ids.hour, t.hour);
    SetDlgItemNumber(dialog, ids.minute, t.minute);
    ShowPickerDate(dialog, ids.date, t.day, t.month, t.year);
}

LevelTime ReadLevelTime(wxWindow* dialog, const LevelTimeControls& ids, const LevelTime& previous) {
    LevelTime t = previous;
    long v = 0;
    // This clamp only protects the cast: 300 would otherwise turn into 44 as a BYTE. The limits of
    // the clock are applied by ClampLevelClock at the end.
    if (ReadDlgItemNumber(dialog, ids.hour, &v)) t.hour = static_cast<BYTE>(std::clamp<long>(v, 0, 255));
    if (ReadDlgItemNumber(dialog, ids.minute, &v)) t.minute = static_cast<BYTE>(std::clamp<long>(v, 0, 255));
    int day = 0, month = 0, year = 0;
    if (ReadPickerDate(dialog, ids.date, &day, &month, &year)) {
        t.day = static_cast<BYTE>(day);
        t.month = static_cast<BYTE>(month);
        t.year = static_cast<WORD>(year);
    }
    return ClampLevelClock(t);
}

void FillUnitList(wxCheckListBox* list, const std::vector<GlobalUnitChoice>& units) {
    if (!list) return;
    for (const GlobalUnitChoice& u : units) {
        // Items must stay in the order of the units, since ReadUnitList matches them by position.
        // The list is not emptied first, so fill it once.
        const int item = list->Append(ToWxString(u.name));
        list->Check(static_cast<unsigned>(item), u.checked);
    }
}

void ReadUnitList(wxCheckListBox* list, std::vector<GlobalUnitChoice>* units) {
    if (!list) return;
    for (unsigned i = 0; i < units->size() && i < list->GetCount(); ++i) (*units)[i].checked = list->IsChecked(i);
}
