/*
 * Runs two modal editors, each over its own copy of a unit's values: handlers move text between
 * the controls and m_values, and the caller reads the copy after wxID_OK. One combo box serves
 * both as the list of rooms or devices and as the edit field for the current one's name, so
 * m_nCurRoom and m_nCurDevice remember which entry the text belongs to, -1 meaning none. Leaving a
 * count field rereads the counts and rebuilds that list. OK takes pending edits first, then checks
 * them, and closes the dialog only when the checks pass.
 */
#include "config/gui/dialogs/unit_dlg.h"

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/message_box.h"

namespace {

constexpr unsigned kMaxUnitName = 50;
constexpr unsigned kMaxRoomName = 40;
constexpr long kMinAddress = 1, kMaxAddress = 254;
constexpr UINT IDS_WARNING = 58022;

wxComboBox* Combo(wxWindow* dialog, int id) { return wxDynamicCast(dialog->FindWindow(id), wxComboBox); }

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Replaces entry i of the combo box with text, selected, with its whole
// text selected.
void ReplaceEntry(wxComboBox* combo, int i, const std::string& text) {
    // An index beyond the list leaves everything as it is, so callers may pass their current index
    // after checking it against the array size alone.
    if (!combo || i < 0 || i >= static_cast<int>(combo->GetCount())) return;
    combo->SetString(i, Utf8(text));
    // Setting the selection from code sends no wxEVT_COMBOBOX, so the handlers for a chosen entry
    // are not entered again.
    combo->SetSelection(i);
    combo->SelectAll();
}

// Lenient read for use while the user moves between fields: it tests no range and gives 0 when the
// read fails. The range is left to the OK handlers.
long NumberOr0(wxWindow* dialog, int id) {
    long value = 0;
    return ReadDlgItemNumber(dialog, id, &value) ? value : 0;
}

}  // namespace

// ---- CUnitDlg ---------------------------------------------------------------------

CUnitDlg::CUnitDlg(wxWindow* parent, const UnitDialogValues& values) : m_values(values) {
    // The layout creates the controls, so it has to come before the first FindWindow.
    LoadDialogLayout(this, parent, "203");
    if (auto* name = wxDynamicCast(FindWindow(IDC_NAME), wxTextCtrl)) name->SetMaxLength(kMaxUnitName);
    if (wxComboBox* rooms = Combo(this, IDC_ROOMS)) rooms->SetMaxLength(kMaxRoomName);
    SetDlgItemString(this, IDC_NAME, m_values.name);
    SetDlgItemNumber(this, IDC_ADDRESS, m_values.address);
    FillRoomList();
    for (int id : kCircuitIds)
        if (wxWindow* edit = FindWindow(id)) edit->Bind(wxEVT_KILL_FOCUS, &CUnitDlg::OnCircuitLeft, this);
    if (wxComboBox* rooms = Combo(this, IDC_ROOMS)) {
        rooms->Bind(wxEVT_COMBOBOX, &CUnitDlg::OnRoomChosen, this);
        rooms->Bind(wxEVT_KILL_FOCUS, &CUnitDlg::OnRoomsLeft, this);
    }
    // The handler does not call Skip, so wxDialog's own OK handling stays out and a return without
    // EndModal keeps the dialog open.
    Bind(wxEVT_BUTTON, &CUnitDlg::OnOK, this, wxID_OK);
    Fit();
}

void CUnitDlg::ReadCircuits() {
    for (int c = 0; c < 4; ++c) m_values.circuitRooms[c] = NumberOr0(this, kCircuitIds[c]);
}

// Writes the counts back to their fields, so text that was no number shows as the 0 it was read
// as, then rebuilds the entries. A current room beyond the new end is given up: with m_nCurRoom 5
// and a count of 4 it becomes -1, and TakeRoomName then stores nothing.
void CUnitDlg::FillRoomList() {
    const int count = m_values.ClampedRoomCount();
    for (int c = 0; c < 4; ++c) SetDlgItemNumber(this, kCircuitIds[c], m_values.circuitRooms[c]);
    wxComboBox* rooms = Combo(this, IDC_ROOMS);
    if (!rooms) return;
    rooms->Clear();
    for (int r = 0; r < count; ++r) rooms->Append(Utf8(m_values.roomNames[r]));
    if (m_nCurRoom >= count) m_nCurRoom = -1;
    if (m_nCurRoom >= 0) rooms->SetSelection(m_nCurRoom);
}

void CUnitDlg::OnCircuitLeft(wxFocusEvent& event) {
    // Focus events must be skipped in wxWidgets, or the native control misses its own focus
    // handling.
    event.Skip();
    ReadCircuits();
    FillRoomList();
}

void CUnitDlg::OnRoomChosen(wxCommandEvent&) {
    wxComboBox* rooms = Combo(this, IDC_ROOMS);
    // wxNOT_FOUND is -1, so a combo box without a selection gives the same mark as having no
    // current room.
    m_nCurRoom = rooms ? rooms->GetSelection() : -1;
}

// Runs on leaving the combo box and again on OK, since Enter can press OK while the combo box
// still has the focus.
void CUnitDlg::TakeRoomName() {
    if (m_nCurRoom < 0 || m_nCurRoom >= CControlUnit::kMaxRooms) return;
    m_values.roomNames[m_nCurRoom] = GetDlgItemString(this, IDC_ROOMS);
    // Typing changes only the edit field, so the list entry is rewritten to match the stored name.
    ReplaceEntry(Combo(this, IDC_ROOMS), m_nCurRoom, m_values.roomNames[m_nCurRoom]);
}

void CUnitDlg::OnRoomsLeft(wxFocusEvent& event) {
    event.Skip();
    TakeRoomName();
}

void CUnitDlg::OnOK(wxCommandEvent&) {
    TakeRoomName();
    long address = 0;
    // Unlike NumberOr0 this read has bounds and can fail: with 1 to 254, an address of 0 or 255
    // keeps the dialog open.
    if (!GetDlgItemNumber(this, IDC_ADDRESS, kMinAddress, kMaxAddress, &address)) return;
    // The checked numbers go into a second copy, so a refusal at the third circuit leaves the
    // counts and address in m_values as they were.
    UnitDialogValues values = m_values;
    for (int c = 0; c < 4; ++c)
        if (!GetDlgItemNumber(this, kCircuitIds[c], 0, CControlUnit::kMaxCircuitRooms, &values.circuitRooms[c]))
            return;
    values.name = GetDlgItemString(this, IDC_NAME);
    values.address = address;
    m_values = values;
    EndModal(wxID_OK);
}

// ---- CGUnitDlg --------------------------------------------------------------------

CGUnitDlg::CGUnitDlg(wxWindow* parent, const GUnitDialogValues& values, bool isNew,
                     std::function<bool(long)> addressTaken)
    : m_values(values), m_bNew(isNew), m_addressTaken(std::move(addressTaken)) {
    LoadDialogLayout(this, parent, "30726");
    FillDeviceList();
    FillFields();
    if (wxComboBox* devices = Combo(this, IDC_DEVICES)) {
        devices->Bind(wxEVT_COMBOBOX, &CGUnitDlg::OnDeviceChosen, this);
        devices->Bind(wxEVT_TEXT, &CGUnitDlg::OnDeviceText, this);
        devices->Bind(wxEVT_KILL_FOCUS, &CGUnitDlg::OnDevicesLeft, this);
    }
    if (wxWindow* count = FindWindow(IDC_COUNT)) count->Bind(wxEVT_KILL_FOCUS, &CGUnitDlg::OnCountLeft, this);
    for (int id : {IDC_TYPE_ROOM, IDC_TYPE_BOILER, IDC_TYPE_SWITCH})
        Bind(wxEVT_RADIOBUTTON, &CGUnitDlg::OnType, this, id);
    Bind(wxEVT_BUTTON, &CGUnitDlg::OnOK, this, wxID_OK);
    Fit();
}

void CGUnitDlg::ReadFields() {
    m_values.name = GetDlgItemString(this, IDC_NAME);
    m_values.address = NumberOr0(this, IDC_ADDRESS);
    m_values.count = NumberOr0(this, IDC_COUNT);
    // A negative index, which means no choice, is stored as mode 0.
    m_values.changeMode = std::max(0, GetDlgItemIndex(this, IDC_CHANGE_MODE));
    // Without a current device the combo box text and the type buttons belong to no array element,
    // so only the unit's own fields are taken. With one, a type is stored only if a button is on;
    // otherwise the old type stays.
    if (m_nCurDevice < 0 || m_nCurDevice >= CGControlUnit::kMaxDevices) return;
    m_values.deviceNames[m_nCurDevice] = GetDlgItemString(this, IDC_DEVICES);
    if (GetDlgItemCheck(this, IDC_TYPE_BOILER))
        m_values.deviceTypes[m_nCurDevice] = DEVTYPE_BOILER;
    else if (GetDlgItemCheck(this, IDC_TYPE_SWITCH))
        m_values.deviceTypes[m_nCurDevice] = DEVTYPE_SWITCH;
    else if (GetDlgItemCheck(this, IDC_TYPE_ROOM))
        m_values.deviceTypes[m_nCurDevice] = DEVTYPE_ROOM;
}

void CGUnitDlg::FillFields() {
    SetDlgItemString(this, IDC_NAME, m_values.name);
    SetDlgItemNumber(this, IDC_ADDRESS, m_values.address);
    SetDlgItemNumber(this, IDC_COUNT, m_values.count);
    SetDlgItemIndex(this, IDC_CHANGE_MODE, m_values.changeMode);
    const bool current = m_nCurDevice >= 0 && m_nCurDevice < CGControlUnit::kMaxDevices;
    // 0xFF stands in for the type when no device is current, meant to leave all three buttons off.
    const BYTE type = current ? m_values.deviceTypes[m_nCurDevice] : 0xFF;
    SetDlgItemCheck(this, IDC_TYPE_ROOM, type == DEVTYPE_ROOM);
    SetDlgItemCheck(this, IDC_TYPE_BOILER, type == DEVTYPE_BOILER);
    SetDlgItemCheck(this, IDC_TYPE_SWITCH, type == DEVTYPE_SWITCH);
    if (current) SetDlgItemString(this, IDC_DEVICES, m_values.deviceNames[m_nCurDevice]);
}

void CGUnitDlg::FillDeviceList() {
    wxComboBox* devices = Combo(this, IDC_DEVICES);
    if (!devices) return;
    // Only the number of entries is clamped; m_values.count keeps what was typed, so the check on
    // OK sees the real input. A count of -3 gives an empty list.
    const long count = std::clamp(m_values.count, 0L, long{CGControlUnit::kMaxDevices});
    devices->Clear();
    for (long d = 0; d < count; ++d) devices->Append(Utf8(m_values.deviceNames[d]));
    if (m_nCurDevice >= count) m_nCurDevice = -1;
    if (m_nCurDevice >= 0) devices->SetSelection(m_nCurDevice);
}

void CGUnitDlg::RefreshEntry() {
    if (m_nCurDevice < 0 || m_nCurDevice >= CGControlUnit::kMaxDevices) return;
    ReplaceEntry(Combo(this, IDC_DEVICES), m_nCurDevice, m_values.deviceNames[m_nCurDevice]);
}

void CGUnitDlg::OnDeviceText(wxCommandEvent&) {
    // What is typed belongs to the current device; a text that comes with
    // choosing another entry does not.
    wxComboBox* devices = Combo(this, IDC_DEVICES);
    if (!devices || m_nCurDevice < 0 || m_nCurDevice >= CGControlUnit::kMaxDevices) return;
    const int selected = devices->GetSelection();
    // Edited text need not match any entry, so wxNOT_FOUND counts as typing; only a different
    // selected entry marks the text as foreign.
    if (selected != wxNOT_FOUND && selected != m_nCurDevice) return;
    m_values.deviceNames[m_nCurDevice] = std::string(devices->GetValue().utf8_str());
}

// Order matters here. Say device 0 is current with "Hall" typed and entry 2 is chosen: ReadFields
// still runs for device 0 and takes its type, but also puts entry 2's text into its name. "Hall"
// is then put back in the values and the list, and only afterwards does 2 become current and fill
// the fields.
void CGUnitDlg::OnDeviceChosen(wxCommandEvent&) {
    wxComboBox* devices = Combo(this, IDC_DEVICES);
    const int chosen = devices ? devices->GetSelection() : -1;
    const std::string typed = m_nCurDevice >= 0 ? m_values.deviceNames[m_nCurDevice] : std::string();
    ReadFields();
    // The combo box already shows the chosen entry: the previous device keeps
    // the name typed for it.
    if (m_nCurDevice >= 0 && m_nCurDevice < CGControlUnit::kMaxDevices) {
        m_values.deviceNames[m_nCurDevice] = typed;
        if (devices && m_nCurDevice < static_cast<int>(devices->GetCount()))
            devices->SetString(m_nCurDevice, Utf8(typed));
    }
    m_nCurDevice = chosen;
    if (devices && chosen >= 0) devices->SetSelection(chosen);
    FillFields();
}

void CGUnitDlg::OnDevicesLeft(wxFocusEvent& event) {
    event.Skip();
    if (m_nCurDevice < 0) return;
    ReadFields();
    RefreshEntry();
}

void CGUnitDlg::OnCountLeft(wxFocusEvent& event) {
    event.Skip();
    ReadFields();
    // The list comes first because it may reset m_nCurDevice, which FillFields uses for the name
    // and the type buttons.
    FillDeviceList();
    FillFields();
}

void CGUnitDlg::OnType(wxCommandEvent&) {
    // Only a new unit has its device name follow the type. For an existing unit the clicked type
    // is picked up by the next ReadFields, which runs before another device becomes current.
    if (!m_bNew || m_nCurDevice < 0 || m_nCurDevice >= CGControlUnit::kMaxDevices) return;
    ReadFields();
    std::string& name = m_values.deviceNames[m_nCurDevice];
    name = DeviceNameForType(name, m_values.deviceTypes[m_nCurDevice]);
    FillFields();
    RefreshEntry();
}

// The fields are read straight into m_values, so a refused OK leaves the refused values there;
// GetValues is meaningful only after wxID_OK. An empty m_addressTaken skips the address question,
// as calling an empty std::function would throw.
void CGUnitDlg::OnOK(wxCommandEvent&) {
    ReadFields();
    if (const DialogRefusal refusal = CheckGUnitValues(m_values)) {
        ShowRefusal(this, refusal);
        return;
    }
    // Two units on one bus address cannot both be reached: said, not refused,
    // since such files exist and load.
    if (m_addressTaken && m_addressTaken(m_values.address))
        MessageBoxTimed(this, IDS_UNIT_ADDRESS_TAKEN, IDS_WARNING, MB_OK | MB_ICONEXCLAMATION, kNoTimeout);
    EndModal(wxID_OK);
}
