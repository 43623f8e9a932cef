/*
 * Moves filter values between the document and the controls of the dialog. The constructor loads
 * the layout and ShowValues fills it; OnOK reads the controls back into the dialog's own members,
 * which RunEventFilterDialog copies to the document. Sources are matched by position alone, so
 * their order must stay the same while the dialog is open.
 */
#include "archive/gui/event_filter_dlg.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"

namespace {

// The order start day, hour, minute, then end day, hour, minute is repeated in kTimeRanges, in
// ShowValues and in OnOK. Change all four together.
constexpr int kTimeEdits[] = {CFilterDlg::IDC_START_DAY, CFilterDlg::IDC_START_HOUR, CFilterDlg::IDC_START_MINUTE,
                              CFilterDlg::IDC_END_DAY,   CFilterDlg::IDC_END_HOUR,   CFilterDlg::IDC_END_MINUTE};

// The accepted range of each time edit, in the order of kTimeEdits (an
// end of 24:00 covers the whole day).
struct EditRange {
    long min, max;
};
// Every limit fits a BYTE, so the casts in OnOK lose nothing. The start day may be 0, while the
// end day begins at 1.
constexpr EditRange kTimeRanges[] = {{0, 31}, {0, 24}, {0, 60}, {1, 31}, {0, 24}, {0, 60}};

wxCheckListBox* SourceList(wxWindow* dialog) {
    // Gives nullptr when the control is absent or of another class, which is why callers test the
    // result.
    return wxDynamicCast(dialog->FindWindow(CFilterDlg::IDC_SOURCES), wxCheckListBox);
}

}  // namespace

CFilterDlg::CFilterDlg(wxWindow* parent, const EventFilter& filter, std::vector<std::string> names,
                       std::vector<bool> visible)
    : m_filter(filter), m_names(std::move(names)), m_visible(std::move(visible)) {
    // ShowValues indexes the flags by name, so both lists need one length. With three names and
    // one flag, the two added flags are true.
    m_visible.resize(m_names.size(), true);
    // Creates the controls, so it must come before ShowValues, which looks them up by id.
    LoadDialogLayout(this, parent, "211");
    Bind(wxEVT_BUTTON, &CFilterDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableControls(); }, IDC_TIME_ON);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableControls(); }, IDC_SOURCE_ON);
    ShowValues();
}

void CFilterDlg::ShowValues() {
    SetDlgItemCheck(this, IDC_TIME_ON, m_filter.timeOn);
    const BYTE values[] = {m_filter.startDay, m_filter.startHour, m_filter.startMinute,
                           m_filter.endDay,   m_filter.endHour,   m_filter.endMinute};
    for (size_t i = 0; i < std::size(kTimeEdits); ++i) SetDlgItemNumber(this, kTimeEdits[i], values[i]);
    SetDlgItemCheck(this, IDC_SOURCE_ON, m_filter.sourceOn);
    if (wxCheckListBox* list = SourceList(this)) {
        for (size_t i = 0; i < m_names.size(); ++i) {
            // Appending in order makes the list index equal to the source index, which OnOK relies
            // on. The item must exist before it can be checked.
            list->Append(wxString::FromUTF8(m_names[i]));
            list->Check(static_cast<unsigned>(i), m_visible[i]);
        }
    }
    EnableControls();
}

void CFilterDlg::EnableControls() {
    const BOOL time = GetDlgItemCheck(this, IDC_TIME_ON);
    // Only the enabled state changes; the numbers stay in the edits when the box is cleared.
    for (int id : kTimeEdits) EnableDlgItem(this, id, time);
    EnableDlgItem(this, IDC_SOURCES, GetDlgItemCheck(this, IDC_SOURCE_ON));
}

void CFilterDlg::OnOK(wxCommandEvent&) {
    long values[std::size(kTimeEdits)];
    // All six edits are read into locals first, even with the time box off. One refused value
    // returns with the dialog still open and m_filter unchanged.
    for (size_t i = 0; i < std::size(kTimeEdits); ++i)
        if (!GetDlgItemNumber(this, kTimeEdits[i], kTimeRanges[i].min, kTimeRanges[i].max, &values[i])) return;
    m_filter.timeOn = GetDlgItemCheck(this, IDC_TIME_ON) != FALSE;
    m_filter.startDay = static_cast<BYTE>(values[0]);
    m_filter.startHour = static_cast<BYTE>(values[1]);
    m_filter.startMinute = static_cast<BYTE>(values[2]);
    m_filter.endDay = static_cast<BYTE>(values[3]);
    m_filter.endHour = static_cast<BYTE>(values[4]);
    m_filter.endMinute = static_cast<BYTE>(values[5]);
    m_filter.sourceOn = GetDlgItemCheck(this, IDC_SOURCE_ON) != FALSE;
    if (wxCheckListBox* list = SourceList(this))
        for (size_t i = 0; i < m_visible.size() && i < list->GetCount(); ++i)
            m_visible[i] = list->IsChecked(static_cast<unsigned>(i));
    EndModal(wxID_OK);
}

bool RunEventFilterDialog(wxWindow* parent, CUdalDoc& doc) {
    std::vector<std::string> names;
    std::vector<bool> visible;
    for (const EVENTSOURCE& s : doc.Sources()) {
        names.push_back(s.name);
        visible.push_back(s.visible);
    }
    CFilterDlg dialog(parent, doc.filter, std::move(names), std::move(visible));
    // On cancel the document has not been touched, as the dialog worked on copies.
    if (dialog.ShowModal() != wxID_OK) return false;
    doc.filter = dialog.Filter();
    std::vector<EVENTSOURCE>& sources = doc.Sources();
    for (size_t i = 0; i < sources.size() && i < dialog.Visible().size(); ++i) sources[i].visible = dialog.Visible()[i];
    return true;
}
