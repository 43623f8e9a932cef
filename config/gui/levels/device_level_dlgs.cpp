/*
 * Edits which program each device runs at each level, directly in the rows the caller passed in.
 * The base class handles the check list, the program list and the preview; the derived dialogs add
 * times or hours by extending LoadLevel and SaveLevel. The shown level is saved before another is
 * loaded and again on OK. A picked program is written to its slot at once, so the rows may have
 * changed even when the dialog ends without OK. A slot of 0 means that the device is not ticked.
 */
#include "config/gui/levels/device_level_dlgs.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <algorithm>

#include "foundation/gui/dialog_helpers.h"

// WithLayout runs inside the initializer so that the controls exist before m_level is built on
// them.
CDeviceLevelsDlg::CDeviceLevelsDlg(wxWindow* parent, const char* layout, GDeviceLevels& rows)
    : m_rows(rows), m_level(WithLayout(this, parent, layout), [this](int level) { OnLevelChange(level); }) {
    m_pDevices = dynamic_cast<wxCheckListBox*>(FindWindow(IDC_DEVICES));
    m_pProgram = dynamic_cast<wxChoice*>(FindWindow(IDC_PROGRAM));
    if (wxWindow* frame = FindWindow(IDC_PREVIEW)) m_pPreview = new CProgramPreview(frame);
    if (auto* name = dynamic_cast<wxStaticText*>(FindWindow(IDC_UNIT))) name->SetLabel(ToWxString(rows.unitName));
    // Rows are appended in device order, so a row number serves as the device index everywhere
    // below.
    for (int d = 0; d < rows.deviceCount; ++d) m_pDevices->Append(ToWxString(rows.deviceNames[d]));
    m_pDevices->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnRoomSelChange(); });
    m_pDevices->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& e) { OnRoomCheckChange(e.GetInt()); });
    m_pProgram->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnProgramSelChange(); });
    Bind(wxEVT_BUTTON, &CDeviceLevelsDlg::OnOK, this, wxID_OK);
}

// Called at the end of the derived constructors. From the base constructor the virtual LoadLevel
// would reach only the base version, and the derived m_levels reference would not be bound yet.
void CDeviceLevelsDlg::Start() {
    LoadLevel(0);
    OnRoomSelChange();
    Layout();
    Fit();
}

void CDeviceLevelsDlg::LoadLevel(int l) {
    // Check sends no wxEVT_CHECKLISTBOX, so loading a level does not run OnRoomCheckChange.
    for (int d = 0; d < m_rows.deviceCount; ++d)
        m_pDevices->Check(static_cast<unsigned>(d), m_rows.slot[l][d] != 0);
    SetDlgItemCheck(this, IDC_ACTIVE, m_rows.active[l]);
    m_level.ShowPriority();
}

// Only unticked rows are written, as 0; a ticked row already holds its key from
// OnProgramSelChange.
void CDeviceLevelsDlg::SaveLevel(int l) {
    for (int d = 0; d < m_rows.deviceCount; ++d)
        if (!m_pDevices->IsChecked(static_cast<unsigned>(d))) m_rows.slot[l][d] = 0;
    m_rows.active[l] = GetDlgItemCheck(this, IDC_ACTIVE);
}

void CDeviceLevelsDlg::OnLevelChange(int level) {
    // Must run before m_nShownLevel changes, or the controls would be saved into the wrong level.
    // Levels count from 1 and the arrays from 0, so level 3 is index 2.
    SaveLevel(m_nShownLevel);
    m_nShownLevel = level - 1;
    LoadLevel(m_nShownLevel);
    OnRoomSelChange();
}

int CDeviceLevelsDlg::SelectedEntry() const {
    const int item = m_pProgram->GetSelection();
    if (item == wxNOT_FOUND) return -1;
    // The program list is filtered by device type, so a position in it is not an index into
    // programs; the index travels in the client data.
    const auto entry = static_cast<int>(reinterpret_cast<std::intptr_t>(m_pProgram->GetClientData(item)));
    return entry >= 0 && entry < static_cast<int>(m_rows.programs.size()) ? entry : -1;
}

// Brings the program list in line with the selected device. A ticked device whose stored key is
// found gets that program shown; otherwise OnProgramSelChange takes the program the list stands
// on, which is how a newly ticked device receives its first key. An unticked device has its slot
// set to 0.
void CDeviceLevelsDlg::OnRoomSelChange() {
    const int r = m_pDevices->GetSelection();
    if (r == wxNOT_FOUND || r >= CGControlUnit::kMaxDevices || r >= m_rows.deviceCount) return;
    int& choice = m_rows.slot[m_nShownLevel][r];
    int found = -1;
    if (m_pDevices->IsChecked(static_cast<unsigned>(r)))
        found = FindChoice(m_rows.programs, choice);
    else
        choice = 0;
    const BYTE type = m_rows.deviceTypes[r];
    // The list is rebuilt only when the type differs. m_nListedType starts at -1, which no BYTE
    // equals, so the first call fills it; resetting m_nShownProgram makes ShowEntry act again.
    if (type != m_nListedType) {
        m_pProgram->Clear();
        for (int e : ChoicesForDeviceType(m_rows.programs, type))
            m_pProgram->Append(ToWxString(m_rows.programs[e].name), reinterpret_cast<void*>(static_cast<std::intptr_t>(e)));
        if (!m_pProgram->IsEmpty()) m_pProgram->SetSelection(0);
        m_nListedType = type;
        m_nShownProgram = -1;
    }
    if (found >= 0)
        ShowEntry(found);
    else
        OnProgramSelChange();
    m_pProgram->SetFocus();
}

void CDeviceLevelsDlg::OnProgramSelChange() {
    const int r = m_pDevices->GetSelection();
    const int entry = SelectedEntry();
    if (r == wxNOT_FOUND || r >= m_rows.deviceCount || entry < 0) return;
    // For an unticked device the program is only previewed and the slot stays 0.
    if (m_pDevices->IsChecked(static_cast<unsigned>(r))) m_rows.slot[m_nShownLevel][r] = m_rows.programs[entry].key;
    ShowEntry(entry);
}

void CDeviceLevelsDlg::OnRoomCheckChange(int row) {
    // A ticked row becomes the selected one, so that its program is chosen
    // from the entries of its own device type.
    if (row < 0 || row >= m_rows.deviceCount) return;
    m_pDevices->SetSelection(row);
    OnRoomSelChange();
}

void CDeviceLevelsDlg::ShowEntry(int entry) {
    if (entry == m_nShownProgram) return;
    for (unsigned i = 0; i < m_pProgram->GetCount(); ++i)
        if (reinterpret_cast<std::intptr_t>(m_pProgram->GetClientData(i)) == entry) m_pProgram->SetSelection(i);
    if (m_pPreview) m_pPreview->ShowProgram(&m_rows.programs[entry]);
    m_nShownProgram = entry;
}

void CDeviceLevelsDlg::OnOK(wxCommandEvent&) {
    SaveLevel(m_nShownLevel);
    EndModal(wxID_OK);
}

// The same object is kept twice by reference: the base sees its device rows, this class also its
// start and end times.
CGOverlayProgramDlg::CGOverlayProgramDlg(wxWindow* parent, GOverlayLevels& levels)
    : CDeviceLevelsDlg(parent, "30729", levels), m_levels(levels) {
    Start();
}

void CGOverlayProgramDlg::LoadLevel(int l) {
    CDeviceLevelsDlg::LoadLevel(l);
    ShowLevelTime(this, kStartTimeControls, m_levels.start[l]);
    ShowLevelTime(this, kEndTimeControls, m_levels.end[l]);
}

void CGOverlayProgramDlg::SaveLevel(int l) {
    CDeviceLevelsDlg::SaveLevel(l);
    m_levels.start[l] = ClampGLevelDate(ReadLevelTime(this, kStartTimeControls, m_levels.start[l]));
    m_levels.end[l] = ClampGLevelDate(ReadLevelTime(this, kEndTimeControls, m_levels.end[l]));
}

CPhoneProgramDlg::CPhoneProgramDlg(wxWindow* parent, GPhoneLevels& levels)
    : CDeviceLevelsDlg(parent, "30730", levels), m_levels(levels) {
    Start();
}

void CPhoneProgramDlg::LoadLevel(int l) {
    CDeviceLevelsDlg::LoadLevel(l);
    SetDlgItemNumber(this, IDC_HOURS, m_levels.hours[l]);
}

void CPhoneProgramDlg::SaveLevel(int l) {
    CDeviceLevelsDlg::SaveLevel(l);
    long hours = 0;
    // Unreadable text keeps the old hours. Clamping comes before the cast, since 300 would
    // otherwise wrap to 44 in a BYTE.
    if (ReadDlgItemNumber(this, IDC_HOURS, &hours))
        m_levels.hours[l] = static_cast<BYTE>(std::clamp<long>(hours, 0, kMaxPhoneHours));
}
