/*
 * Runs two modal dialogs whose weekday controls are found by consecutive ids, Monday's plus 0 to
 * 6. The days dialog trades one bit mask with its caller, set before ShowModal and read after it.
 * The week dialog edits the caller's WeekAssignment in place while the user chooses, so cancelling
 * does not undo the choices and the caller must go by the result of ShowModal.
 */
#include "config/gui/days/assign_dialogs.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstring>

#include "config/gui/programs/program_editor.h"
#include "foundation/gui/dialog_layouts.h"
#include "res/string_table.h"

// ---- CAssignDaysDlg ------------------------------------------------------------------

CAssignDaysDlg::CAssignDaysDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "156");
    // Without a Cancel button a dialog closes with its OK: closing this one
    // chooses no days.
    SetEscapeId(wxID_CANCEL);
}

int CAssignDaysDlg::ShowModal() {
    if (!m_bPrepared) {
        m_bPrepared = true;
        for (int d = 0; d < 7; ++d)
            if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_MONDAY + d)); box && (m_nDayMask & (1u << d))) {
                // TransferDataFromWindow passes over disabled boxes, so these days cannot come
                // back as new: with 0x03 going in and Friday ticked, 0x10 comes out.
                box->SetValue(true);
                box->Disable();
            }
        // The boxes now carry the input; from here on the mask is the output.
        m_nDayMask = 0;
        if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(IDC_TEXT)))
            text->SetLabel(wxString::FromUTF8(res::FormatString(IDS_ASSIGN_DAYS_TEXT, m_strProgram.c_str())));
        Fit();
    }
    const int result = wxDialog::ShowModal();
    // Needed when the dialog is shown again and then closed, as the mask could still hold the days
    // of an earlier OK.
    if (result != wxID_OK) m_nDayMask = 0;
    return result;
}

bool CAssignDaysDlg::TransferDataFromWindow() {
    m_nDayMask = 0;
    for (int d = 0; d < 7; ++d)
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_MONDAY + d));
            box && box->IsEnabled() && box->GetValue())
            m_nDayMask = static_cast<WORD>(m_nDayMask | (1u << d));
    return true;
}

// ---- CWeekAssignDlg ------------------------------------------------------------------

CWeekAssignDlg::CWeekAssignDlg(wxWindow* parent, WeekAssignment& week) : m_week(week) {
    LoadDialogLayout(this, parent, "140");
}

void CWeekAssignDlg::Prepare() {
    // Prepare may run before ShowModal calls it; a second pass would append every program and bind
    // every handler twice.
    if (m_bPrepared) return;
    m_bPrepared = true;
    if (auto* name = dynamic_cast<wxStaticText*>(FindWindow(IDC_NAME))) name->SetLabel(wxString::FromUTF8(m_week.name));
    for (int d = 0; d < 7; ++d) {
        auto* box = dynamic_cast<wxChoice*>(FindWindow(IDC_MONDAY + d));
        if (!box) continue;
        for (const PROGRAMCHOICE& c : m_week.choices) box->Append(wxString::FromUTF8(c.name));
        // A day without a program shows none and keeps it unless the user
        // chooses one.
        box->SetSelection(m_week.dayKey[d] == 0 ? wxNOT_FOUND : std::max(0, FindChoice(m_week.choices, m_week.dayKey[d])));
        box->Bind(wxEVT_CHOICE, [this, d](wxCommandEvent&) { OnDayChosen(d, true); });
        box->Bind(wxEVT_SET_FOCUS, [this, d](wxFocusEvent& e) {
            // Skip lets the control go on with its own focus handling.
            e.Skip();
            OnDayChosen(d, false);
        });
    }
    // The preview opens on Monday, with false so that a Monday without a program stays without
    // one.
    OnDayChosen(0, false);
    Fit();
}

int CWeekAssignDlg::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

void CWeekAssignDlg::OnDayChosen(int day, bool selectionChanged) {
    auto* box = dynamic_cast<wxChoice*>(FindWindow(IDC_MONDAY + day));
    if (!box) return;
    // Set before the selection is checked, so the current day also follows to a day that shows no
    // program.
    m_nDay = day;
    const int choice = box->GetSelection();
    if (choice == wxNOT_FOUND || choice >= static_cast<int>(m_week.choices.size())) {
        ShowPreview(-1);
        return;
    }
    // A day whose box merely got the focus keeps its key; the key shown
    // and the key kept agree except for a day without a program.
    if (selectionChanged || m_week.dayKey[day] != 0) m_week.dayKey[day] = m_week.choices[static_cast<size_t>(choice)].key;
    ShowPreview(choice);
}

void CWeekAssignDlg::ShowPreview(int choice) {
    // Remembered because replacing the editor can move the focus away from the weekday box in use.
    wxWindow* focus = wxWindow::FindFocus();
    if (m_pEditor) {
        // The old editor was created on m_abPreview, so it goes before that buffer is filled with
        // the next program.
        m_pEditor->Destroy();
        m_pEditor = nullptr;
    }
    m_nPreviewType = -1;
    wxWindow* area = FindWindow(IDC_PREVIEW);
    if (choice < 0 || !area) return;
    const PROGRAMCHOICE& c = m_week.choices[static_cast<size_t>(choice)];
    // The editor gets a copy, which keeps edits in the preview out of the week's choices.
    std::memcpy(m_abPreview, c.values, kProgramBytes);
    m_pEditor = CreateProgramEditor(area, static_cast<int>(c.type), m_abPreview, false);
    if (!m_pEditor) return;
    m_nPreviewType = static_cast<int>(c.type);
    if (!area->GetSizer()) area->SetSizer(new wxBoxSizer(wxVERTICAL));
    area->GetSizer()->Add(m_pEditor, 1, wxEXPAND);
    area->SetMinSize(m_pEditor->GetBestSize());
    area->Layout();
    Layout();
    Fit();
    if (focus && focus != m_pEditor) focus->SetFocus();
}
