/*
 * Walks through one unit's program slots by number and keeps a single editor panel pointed at the
 * bytes of the slot in view. Typing or spinning a number ends in OnProgramNumberChange, which
 * validates it through ReadSlotNumber and then reuses or replaces the editor. Edits go straight
 * into m_slots, a reference to the caller's data, so that object must outlive the dialog.
 * ShowModal runs Prepare first, since the number and the first editor are set up there.
 */
#include "config/gui/programs/browse_unit_programs_dlg.h"

#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/gui/programs/program_dialogs.h"
#include "config/gui/programs/program_editor.h"
#include "foundation/gui/dialog_layouts.h"

namespace {

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

}  // namespace

CBrowseUnitProgramsDlg::CBrowseUnitProgramsDlg(wxWindow* parent, UnitProgramSlots& slots, MakeCommonProgram makeCommon)
    : m_slots(slots), m_makeCommon(std::move(makeCommon)) {
    LoadDialogLayout(this, parent, "139");
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnProgramNumberChange(); }, IDC_NUMBER);
    // SetValue raises a text event, so spinning takes the same path as typing; ChangeValue would
    // leave the old slot on show.
    Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
        if (auto* number = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_NUMBER)))
            number->SetValue(wxString::Format("%d", e.GetPosition()));
    }, IDC_SPIN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewProgram(); }, IDC_NEW_PROGRAM);
}

void CBrowseUnitProgramsDlg::Prepare() {
    // A second call does nothing. With no slots the flag stays false, so a later call can still
    // fill the dialog.
    if (m_bInitialised || m_slots.slotCount == 0) return;
    m_bInitialised = true;
    if (auto* spin = dynamic_cast<wxSpinButton*>(FindWindow(IDC_SPIN))) {
        spin->SetRange(1, static_cast<int>(m_slots.slotCount));
        spin->SetValue(1);
    }
    if (auto* name = dynamic_cast<wxStaticText*>(FindWindow(IDC_UNIT_NAME))) name->SetLabel(FromUtf8(m_slots.unitName));
    if (auto* number = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_NUMBER))) number->ChangeValue("1");
    OnProgramNumberChange();
}

int CBrowseUnitProgramsDlg::ShowModal() {
    Prepare();
    return wxDialog::ShowModal();
}

bool CBrowseUnitProgramsDlg::ReadSlotNumber() {
    auto* number = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_NUMBER));
    long n = 0;
    // Text such as "abc" or "0" is refused and m_nSlot keeps its last valid number. With 12 slots
    // "13" fails too, while "5" gives m_nSlot 5 and labels[4].
    if (!number || !number->GetValue().ToLong(&n) || n < 1 || n > static_cast<long>(m_slots.slotCount)) return false;
    m_nSlot = static_cast<int>(n);
    if (auto* spin = dynamic_cast<wxSpinButton*>(FindWindow(IDC_SPIN))) spin->SetValue(m_nSlot);
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(IDC_LABEL)))
        label->SetLabel(FromUtf8(m_slots.labels[m_nSlot - 1]));
    return true;
}

void CBrowseUnitProgramsDlg::OnProgramNumberChange() {
    wxWindow* focus = wxWindow::FindFocus();
    if (!ReadSlotNumber()) return;
    const UINT s = static_cast<UINT>(m_nSlot - 1);
    const int type = m_slots.types[s];
    BYTE* data = m_slots.values[s].data();
    const bool editable = m_slots.editable[s] != 0;
    if (m_pEditor && m_pEditor->FitsType(type)) {
        m_pEditor->Point(data, editable, type);
        m_pEditor->UpdateData(false);
    } else {
        if (m_pEditor) {
            // Destroy deletes the panel with its fields, so a focus inside it must not be restored
            // below.
            if (focus && m_pEditor->IsDescendant(focus)) focus = nullptr;
            m_pEditor->Destroy();
        }
        wxWindow* frame = FindWindow(IDC_FRAME);
        m_pEditor = CreateProgramEditor(frame ? frame : this, type, data, editable);
        PlaceProgramEditor(this, m_pEditor);
    }
    if (focus && focus != wxWindow::FindFocus()) focus->SetFocus();
}

void CBrowseUnitProgramsDlg::OnNewProgram() {
    // The number is checked again because the field may hold invalid text while the editor still
    // shows an earlier slot.
    if (!m_makeCommon || !ReadSlotNumber()) return;
    const UINT s = static_cast<UINT>(m_nSlot - 1);
    // Values typed into the shown slot go into the new program.
    if (m_pEditor && m_pEditor->IsEditable()) m_pEditor->UpdateData(true);
    if (!m_makeCommon(s)) return;
    // The callback may have changed the slot, so its label, bytes, flag and type are read afresh.
    ReadSlotNumber();
    if (m_pEditor) {
        m_pEditor->Point(m_slots.values[s].data(), m_slots.editable[s] != 0, m_slots.types[s]);
        m_pEditor->UpdateData(false);
    }
}

bool CBrowseUnitProgramsDlg::TransferDataFromWindow() {
    // OK by the Enter key leaves the field without a kill-focus.
    if (m_pEditor && m_pEditor->IsEditable()) m_pEditor->UpdateData(true);
    return true;
}
