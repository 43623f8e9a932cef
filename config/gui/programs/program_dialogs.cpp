/*
 * Runs the modal dialogs around program data and puts an editor panel into its host's frame.
 * CProgramSettingsDlg builds its editor in Prepare, after the caller has set the public members,
 * and the editor then works directly on the caller's bytes. The radio dialogs keep a pointer to an
 * index: ShowModal turns it into a checked radio, and TransferDataFromWindow turns the choice back
 * into the index on OK.
 */
#include "config/gui/programs/program_dialogs.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "config/gui/programs/program_editor.h"
#include "foundation/gui/dialog_layouts.h"

namespace {

// The radios of the group from 1114, in index order.
constexpr int kRadioIds[] = {1114, 1022, 1023, 1059};

}  // namespace

void PlaceProgramEditor(wxWindow* host, CProgramEditor* editor) {
    wxWindow* frame = host->FindWindow(CProgramSettingsDlg::IDC_FRAME);
    // A type without an editor arrives here as a null pointer and leaves the frame as it is.
    if (!frame || !editor) return;
    if (!frame->GetSizer()) frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(editor, 0, wxEXPAND);
    editor->Raise();
    editor->Show();
    // The frame must ask for the new editor's size before the layouts run, or the host would be
    // fitted to the old one.
    frame->SetMinSize(editor->GetBestSize());
    frame->Layout();
    host->Layout();
    host->Fit();
}

// ---- CProgramSettingsDlg ------------------------------------------------------------

CProgramSettingsDlg::CProgramSettingsDlg(wxWindow* parent) { LoadDialogLayout(this, parent, "30727"); }

bool CProgramSettingsDlg::Prepare() {
    if (auto* name = dynamic_cast<wxStaticText*>(FindWindow(IDC_NAME))) name->SetLabel(wxString::FromUTF8(m_strName));
    // Without bytes this returns false; once an editor exists, a further call only sets the name
    // and returns true.
    if (!m_pData || m_pEditor) return m_pEditor != nullptr;
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* frame = FindWindow(IDC_FRAME);
    m_pEditor = CreateProgramEditor(frame ? frame : this, m_nType, m_pData, true);
    PlaceProgramEditor(this, m_pEditor);
    if (focus) focus->SetFocus();
    return true;
}

int CProgramSettingsDlg::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

bool CProgramSettingsDlg::TransferDataFromWindow() {
    // OK by the Enter key leaves the field without a kill-focus: what it
    // holds is stored here.
    if (m_pEditor) m_pEditor->UpdateData(true);
    return true;
}

// ---- CRadioIndexDlg ------------------------------------------------------------------

CRadioIndexDlg::CRadioIndexDlg(wxWindow* parent, const char* layout, int* index, int count)
    : m_pIndex(index), m_nCount(count) {
    // Both derived dialogs pass the address of a member that is not constructed yet, so the
    // pointer is only stored here and first read in ShowModal.
    LoadDialogLayout(this, parent, layout);
}

int CRadioIndexDlg::ShowModal() {
    // An index of -1 matches no radio, so none is preselected; if none is chosen either, the index
    // stays -1.
    for (int i = 0; i < m_nCount; ++i)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kRadioIds[i]))) radio->SetValue(i == *m_pIndex);
    return wxDialog::ShowModal();
}

bool CRadioIndexDlg::TransferDataFromWindow() {
    for (int i = 0; i < m_nCount; ++i)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kRadioIds[i])); radio && radio->GetValue())
            *m_pIndex = i;
    return true;
}

bool AskProgramTypeInDialog(wxWindow* parent, int* type) {
    CProgramTypeDlg dialog(parent);
    if (dialog.ShowModal() != wxID_OK) return false;
    *type = dialog.m_nType;
    return true;
}
