/*
 * Lets the user edit overlay levels in two dialogs, one for the four levels of a unit and one for
 * a single level meant for several units. The first shows one level at a time and stores it into
 * the caller's data when the number changes or OK is pressed, provided it was edited. The second
 * reads its controls on OK, except for the program key, which follows the selection at once. Both
 * can therefore change the caller's data before a Cancel, so the caller may use it only after OK.
 * Choice items carry an index into the program list, which becomes a program key when stored.
 */
#include "config/gui/levels/overlay_dlgs.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/gui/dialog_helpers.h"
#include "res/string_table.h"

namespace {

// The index itself is kept in the pointer-sized client data, so nothing is allocated or freed, and
// the value must never be dereferenced.
void* EntryData(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
// Gives -1 when nothing is selected, which callers must tell apart from the valid entry 0.
int EntryOf(const wxChoice* c, int item) {
    return item == wxNOT_FOUND ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(c->GetClientData(item)));
}
// Selects the item whose data is `data`; keeps the selection when none has it.
bool SelectByData(wxChoice* c, int data) {
    for (unsigned i = 0; i < c->GetCount(); ++i)
        if (EntryOf(c, static_cast<int>(i)) == data) {
            c->SetSelection(static_cast<int>(i));
            return true;
        }
    return false;
}
// The item whose entry has the key; keeps the selection when none has it.
bool SelectByKey(wxChoice* c, const ProgramChoices& programs, int key) {
    const int entry = FindChoice(programs, key);
    return entry >= 0 && SelectByData(c, entry);
}

// Each handler holds its own copy of the callback, so the argument need not outlive this call.
// What the callback captures must live as long as the dialog.
void BindTimeEdits(wxDialog* dialog, std::function<void()> edited) {
    for (const LevelTimeControls& ids : {kStartTimeControls, kEndTimeControls}) {
        for (int id : {ids.hour, ids.minute})
            if (wxWindow* w = dialog->FindWindow(id)) w->Bind(wxEVT_TEXT, [edited](wxCommandEvent&) { edited(); });
        if (wxWindow* w = dialog->FindWindow(ids.date))
            w->Bind(wxEVT_DATE_CHANGED, [edited](wxDateEvent&) { edited(); });
    }
}

}  // namespace

// m_level is initialised with the result of WithLayout, so the layout is loaded before the
// constructor body looks up controls. Its callback cannot run during that step, when later members
// are not yet set, because CLevelNumber reports only typed and spun changes.
COverlayProgramDlg::COverlayProgramDlg(wxWindow* parent, OlderOverlayLevels& levels)
    : m_levels(levels), m_level(WithLayout(this, parent, "141"), [this](int l) { OnLevelChange(l); }) {
    for (int k = 0; k < kOverlayRows; ++k) {
        // The ids of the rows are consecutive: rooms from 1052 to 1056, programs from 1057 to
        // 1061.
        m_apRoom[k] = dynamic_cast<wxChoice*>(FindWindow(IDC_FIRST_ROOM + k));
        m_apProgram[k] = dynamic_cast<wxChoice*>(FindWindow(IDC_FIRST_PROGRAM + k));
        for (std::size_t e = 0; e < levels.programs.size(); ++e)
            m_apProgram[k]->Append(ToWxString(levels.programs[e].name), EntryData(static_cast<int>(e)));
        // A row whose key matches no program shows the first one, so that the choice is not blank.
        // This is display only until the level is edited.
        if (!SelectByKey(m_apProgram[k], levels.programs, levels.slot[0][k]) && !m_apProgram[k]->IsEmpty())
            m_apProgram[k]->SetSelection(0);
        // Entry 0 is stored as 0 in every row but reads differently: all rooms in the first row,
        // no room in the others. Real rooms follow with their index plus one, so roomNames[1] is
        // stored as 2.
        m_apRoom[k]->Append(ToWxString(std::string(res::LoadString(k == 0 ? IDS_LEVEL_ALL_ROOMS : IDS_LEVEL_NO_ROOM))),
                            EntryData(0));
        for (std::size_t r = 0; r < levels.roomNames.size(); ++r)
            m_apRoom[k]->Append(ToWxString(levels.roomNames[r]), EntryData(static_cast<int>(r) + 1));
        if (!SelectByData(m_apRoom[k], levels.room[0][k])) m_apRoom[k]->SetSelection(0);
        m_apRoom[k]->Bind(wxEVT_CHOICE, [this, k](wxCommandEvent&) {
            Edited();
            OnRoomComboChange(k);
        });
        m_apProgram[k]->Bind(wxEVT_CHOICE, [this, k](wxCommandEvent&) {
            Edited();
            ShowRowProgram(k);
        });
        // Moving the focus to a row shows its program without counting as an edit. Skip lets the
        // control do its own focus handling.
        m_apProgram[k]->Bind(wxEVT_SET_FOCUS, [this, k](wxFocusEvent& e) {
            ShowRowProgram(k);
            e.Skip();
        });
    }
    if (auto* name = dynamic_cast<wxStaticText*>(FindWindow(IDC_UNIT))) name->SetLabel(ToWxString(levels.unitName));
    for (int h = 0; h < 24; ++h) SetDlgItemReadOnly(this, IDC_FIRST_HOUR + h, TRUE);
    if (wxWindow* frame = FindWindow(IDC_GRAPH)) {
        m_pGraph = new CProgramPreview(frame);
        m_pGraph->SetPointerReport([this](bool inside, UINT hour, UINT value) {
            SetDlgItemString(this, IDC_READOUT,
                             inside ? res::FormatString(141010, static_cast<int>(hour), static_cast<int>(value)) : "");
        });
    }
    BindTimeEdits(this, [this] { Edited(); });
    if (wxWindow* w = FindWindow(IDC_ACTIVE)) w->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Edited(); });
    Bind(wxEVT_BUTTON, &COverlayProgramDlg::OnOK, this, wxID_OK);

    int preset = 0;
    m_nShownLevel = ChooseStartingLevel(levels, &preset);
    // SetLevel does not call back, so the level is loaded explicitly on the next line. The number
    // shown counts from 1, m_nShownLevel from 0.
    m_level.SetLevel(m_nShownLevel + 1);
    LoadLevel(m_nShownLevel);
    // The room is only proposed: it is stored when the user edits the level.
    if (preset) SelectByData(m_apRoom[0], preset), OnRoomComboChange(0);
    // Must come after the loading and the proposed room, so that neither counts as an edit and an
    // immediate OK stores nothing.
    m_bEdited = false;
    ShowRowProgram(0);
    Layout();
    Fit();
}

// Writes to the level in m_nShownLevel, so it must run before that index moves on. A single edit
// stores the whole level: both times, all rows and the switch.
void COverlayProgramDlg::StoreShownLevel() {
    if (!m_bEdited) return;
    const int l = m_nShownLevel;
    m_levels.start[l] = ReadLevelTime(this, kStartTimeControls, m_levels.start[l]);
    m_levels.end[l] = ReadLevelTime(this, kEndTimeControls, m_levels.end[l]);
    for (int k = 0; k < kOverlayRows; ++k) {
        const int entry = EntryOf(m_apProgram[k], m_apProgram[k]->GetSelection());
        // A row without a valid selection keeps the key it had.
        if (entry >= 0 && entry < static_cast<int>(m_levels.programs.size()))
            m_levels.slot[l][k] = m_levels.programs[entry].key;
        // An empty selection gives -1 and is stored as 0.
        m_levels.room[l][k] = std::max(0, EntryOf(m_apRoom[k], m_apRoom[k]->GetSelection()));
    }
    m_levels.active[l] = GetDlgItemCheck(this, IDC_ACTIVE);
    m_bEdited = false;
}

// A key or room not found in its choice leaves the selection unchanged. The first row's room must
// be loaded before the closing OnRoomComboChange, which reads it to enable or reset the other
// rows.
void COverlayProgramDlg::LoadLevel(int l) {
    ShowLevelTime(this, kStartTimeControls, m_levels.start[l]);
    ShowLevelTime(this, kEndTimeControls, m_levels.end[l]);
    for (int k = 0; k < kOverlayRows; ++k) {
        SelectByKey(m_apProgram[k], m_levels.programs, m_levels.slot[l][k]);
        SelectByData(m_apRoom[k], m_levels.room[l][k]);
    }
    SetDlgItemCheck(this, IDC_ACTIVE, m_levels.active[l]);
    m_level.ShowPriority();
    OnRoomComboChange(0);
}

void COverlayProgramDlg::OnLevelChange(int level) {
    // The controls still show the old level here. Moving the index first would write its edits
    // into the new level.
    StoreShownLevel();
    m_nShownLevel = level - 1;
    LoadLevel(m_nShownLevel);
    // Loading the controls is no edit of the level.
    m_bEdited = false;
}

// Only the first row can stand for all rooms, so a change in another row affects nothing else.
// While it does, the other rows are set to no room and disabled; choosing a real room enables them
// again but does not bring back their former rooms.
void COverlayProgramDlg::OnRoomComboChange(int row) {
    if (row != 0) return;
    const bool allRooms = EntryOf(m_apRoom[0], m_apRoom[0]->GetSelection()) == 0;
    for (int k = 1; k < kOverlayRows; ++k) {
        if (allRooms) m_apRoom[k]->SetSelection(0);
        m_apRoom[k]->Enable(!allRooms);
        m_apProgram[k]->Enable(!allRooms);
    }
}

void COverlayProgramDlg::ShowRowProgram(int row) {
    const int entry = EntryOf(m_apProgram[row], m_apProgram[row]->GetSelection());
    if (entry < 0 || entry >= static_cast<int>(m_levels.programs.size())) return;
    const PROGRAMCHOICE& e = m_levels.programs[entry];
    for (int h = 0; h < 24; ++h) SetDlgItemNumber(this, IDC_FIRST_HOUR + h, e.values[h]);
    // The graph keeps this address, so the program list must not be resized or replaced while the
    // dialog is open.
    if (m_pGraph) m_pGraph->ShowProgram(&e);
}

void COverlayProgramDlg::OnOK(wxCommandEvent&) {
    StoreShownLevel();
    EndModal(wxID_OK);
}

// The level number gets no callback because these controls describe one setting, whichever level
// it is sent to. Changing the number leaves the times, the program and the ticks as they are.
CGlobalOverlayDlg::CGlobalOverlayDlg(wxWindow* parent, GlobalOverlayLevel& level)
    : m_data(level), m_level(WithLayout(this, parent, "159"), nullptr) {
    m_pUnits = dynamic_cast<wxCheckListBox*>(FindWindow(IDC_UNITS));
    m_pProgram = dynamic_cast<wxChoice*>(FindWindow(IDC_PROGRAM));
    if (wxWindow* frame = FindWindow(IDC_PREVIEW)) m_pPreview = new CProgramPreview(frame);
    FillUnitList(m_pUnits, level.units);
    for (std::size_t e = 0; e < level.programs.size(); ++e)
        m_pProgram->Append(ToWxString(level.programs[e].name), EntryData(static_cast<int>(e)));
    if (!SelectByKey(m_pProgram, level.programs, level.chosenKey) && !m_pProgram->IsEmpty())
        m_pProgram->SetSelection(0);
    m_pProgram->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnProgramSelChange(); });
    m_level.SetLevel(level.level);
    SetDlgItemCheck(this, IDC_SWITCH, level.switchOn);
    ShowLevelTime(this, kStartTimeControls, level.start);
    ShowLevelTime(this, kEndTimeControls, level.end);
    Bind(wxEVT_BUTTON, &CGlobalOverlayDlg::OnOK, this, wxID_OK);
    // SetSelection sends no event, so the handler is called directly to fill the preview and make
    // chosenKey agree with the program shown.
    OnProgramSelChange();
    Layout();
    Fit();
}

void CGlobalOverlayDlg::OnProgramSelChange() {
    const int entry = EntryOf(m_pProgram, m_pProgram->GetSelection());
    if (entry < 0 || entry >= static_cast<int>(m_data.programs.size())) return;
    m_data.chosenKey = m_data.programs[entry].key;
    if (m_pPreview) m_pPreview->ShowProgram(&m_data.programs[entry]);
}

void CGlobalOverlayDlg::OnOK(wxCommandEvent&) {
    // Dates are limited here as well as the clock, unlike in dialog 141, which stores the date as
    // picked.
    m_data.start = ClampGLevelDate(ReadLevelTime(this, kStartTimeControls, m_data.start));
    m_data.end = ClampGLevelDate(ReadLevelTime(this, kEndTimeControls, m_data.end));
    m_data.level = m_level.Level();
    m_data.switchOn = GetDlgItemCheck(this, IDC_SWITCH);
    ReadUnitList(m_pUnits, &m_data.units);
    OnProgramSelChange();
    EndModal(wxID_OK);
}
