/*
 * Fills the controls from a CommDialogValues and, on OK, reads them into a copy that replaces
 * m_values only if the numbers are accepted and CheckCommDialogValues refuses nothing. The base
 * class serves both layouts, with a flag for the settings that only the older family takes back.
 * The G dialog adds the choice between serial port and modem; results of its modem dialog go
 * straight into m_values and reach the caller through that same copy. ShowValues is virtual, so
 * the constructor of the class actually created has to call it, after the layout is loaded.
 */
#include "config/gui/dialogs/comm_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>

#include "config/comm_dialog_rules.h"
#include "config/gui/dialogs/modem_dlg.h"
#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "foundation/gui/file_chooser.h"
#include "foundation/gui/resource_bitmap.h"
#include "links/modem_lines.h"

namespace {

enum : UINT {
    IDS_CAPTURE_FILE_TITLE = 58131,
    IDS_TEXT_FILE_FILTER = 58130,
    IDS_TIP_PERIODIC_SYNC = 10141,
    IDB_BROWSE = 155,
    IDB_MODEM = 173,
};
// Needs a long of 64 bits, as on 64-bit Linux; in 32 bits the value would not fit and would turn
// negative.
constexpr long kMaxDword = 0xFFFFFFFFL;
// Bounds the hours so that narrowing them to a BYTE loses nothing.
constexpr long kMaxByte = 0xFF;

// The controls a serial connection uses and a modem connection does not.
constexpr int kSerialControls[] = {CCommDlg::IDC_PORT,     CCommDlg::IDC_BAUD,     CCommDlg::IDC_DATA_BITS,
                                   CCommDlg::IDC_PARITY,   CCommDlg::IDC_STOP_BITS, CCommDlg::IDC_DTR,
                                   CCommDlg::IDC_RTS,      CCommDlg::IDC_WAIT_DSR,  CCommDlg::IDC_WAIT_CTS,
                                   CCommDlg::IDC_FIFO};

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }
std::string ToUtf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }

// Null when the layout has no such control or it is of another class, so callers test the result
// before using it.
template <class T>
T* Control(wxWindow* dialog, int id) {
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// The selected entry, or `unchanged` when none is selected.
template <class T>
T GetIndex(wxWindow* dialog, int id, T unchanged) {
    const int selection = GetDlgItemIndex(dialog, id);
    return selection < 0 ? unchanged : static_cast<T>(selection);
}
// Writes to value only on success; a refused entry leaves the earlier number in place.
bool GetNumber(wxWindow* dialog, int id, long max, DWORD* value) {
    long n = 0;
    if (!GetDlgItemNumber(dialog, id, 0, max, &n)) return false;
    *value = static_cast<DWORD>(n);
    return true;
}

}  // namespace

CCommDlg::CCommDlg(wxWindow* parent, const CommDialogValues& values) : CCommDlg(parent, values, "201", true) {}

CCommDlg::CCommDlg(wxWindow* parent, const CommDialogValues& values, const char* layout, bool olderFamily)
    : m_values(values), m_bOlderFamily(olderFamily) {
    LoadDialogLayout(this, parent, layout);
    if (auto* browse = Control<wxButton>(this, IDC_BROWSE_CAPTURE)) browse->SetBitmap(LoadResourceBitmap(IDB_BROWSE));
    Bind(wxEVT_BUTTON, &CCommDlg::OnBrowseCaptureFile, this, IDC_BROWSE_CAPTURE);
    // The handler does not skip the event, so the default handling of OK cannot close the dialog
    // before the values are accepted.
    Bind(wxEVT_BUTTON, &CCommDlg::OnOK, this, wxID_OK);
    // During construction a virtual call reaches only this class's version, so the G dialog passes
    // false and calls its own ShowValues later.
    if (olderFamily) ShowValues();
}

void CCommDlg::ShowValues() {
    const CommDialogValues& v = m_values;
    if (auto* port = Control<wxComboBox>(this, IDC_PORT)) {
        // The machine's serial devices, by the name a port field takes.
        for (const ModemLineDevice& device : ModemLineDevices()) {
            std::string name = device.path;
            // Only a leading "/dev/" is cut, five characters: "/dev/ttyS0" becomes "ttyS0". Any
            // other path is listed whole.
            if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
            port->Append(FromUtf8(name));
        }
        port->SetValue(FromUtf8(v.port));
    }
    if (auto* baud = Control<wxChoice>(this, IDC_BAUD)) {
        for (DWORD rate : CommBaudRates()) baud->Append(std::to_string(rate));
        // A rate that the list does not hold stays selectable, so that OK
        // keeps it.
        if (baud->FindString(FromUtf8(v.baud)) == wxNOT_FOUND && !v.baud.empty()) baud->Append(FromUtf8(v.baud));
        baud->SetStringSelection(FromUtf8(v.baud));
    }
    if (auto* bits = Control<wxChoice>(this, IDC_DATA_BITS))
        for (int b = kCommLowestDataBits; b <= 8; ++b) bits->Append(std::to_string(b));
    // The list starts at kCommLowestDataBits, so the index is the distance from it: 8 bits is
    // entry 8 - kCommLowestDataBits, the last one.
    SetDlgItemIndex(this, IDC_DATA_BITS, v.dataBits - kCommLowestDataBits);
    // The stored numbers serve directly as list positions here and in the lists below, so the
    // order of the entries in the layout is part of the stored meaning.
    SetDlgItemIndex(this, IDC_PARITY, static_cast<int>(v.parity));
    SetDlgItemIndex(this, IDC_STOP_BITS, static_cast<int>(v.stopBits));
    SetDlgItemIndex(this, IDC_DTR, static_cast<int>(v.dtrControl));
    SetDlgItemIndex(this, IDC_RTS, static_cast<int>(v.rtsControl));
    SetDlgItemIndex(this, IDC_TRANSMISSION, static_cast<int>(v.transmission));
    SetDlgItemCheck(this, IDC_WAIT_DSR, v.waitDsr);
    SetDlgItemCheck(this, IDC_WAIT_CTS, v.waitCts);
    SetDlgItemCheck(this, IDC_FIFO, v.fifo);
    SetDlgItemNumber(this, IDC_ACCESS_PERIOD, v.accessSeconds);
    SetDlgItemNumber(this, IDC_FORBIDDEN_BAND, v.bandSeconds);
    SetDlgItemNumber(this, IDC_DELAY_BEFORE, v.delayBeforeSend);
    SetDlgItemNumber(this, IDC_DELAY_AFTER, v.delayAfterSend);
    SetDlgItemNumber(this, IDC_RESPONSE_TIMEOUT, v.responseTimeout);
    SetDlgItemCheck(this, IDC_SYNC_AFTER_CONNECT, v.syncAfterConnect);
    SetDlgItemCheck(this, IDC_PERIODIC_SYNC, v.periodicSync);
    SetDlgItemNumber(this, IDC_SYNC_HOURS, v.syncHours);
    SetDlgItemCheck(this, IDC_CAPTURE, v.capture);
    SetDlgItemString(this, IDC_CAPTURE_FILE, v.captureFile);
}

// Expects values to hold the current settings, because a list without a selection keeps what is
// there. Fields are written before the numbers are checked, so after false the structure may be
// half updated and must be dropped.
bool CCommDlg::TakeValues(CommDialogValues* values) {
    CommDialogValues& v = *values;
    v.port = GetDlgItemString(this, IDC_PORT);
    if (auto* baud = Control<wxChoice>(this, IDC_BAUD); baud && baud->GetSelection() != wxNOT_FOUND)
        v.baud = ToUtf8(baud->GetStringSelection());
    v.dataBits = static_cast<BYTE>(GetIndex<int>(this, IDC_DATA_BITS, v.dataBits - kCommLowestDataBits) +
                                   kCommLowestDataBits);
    v.parity = GetIndex<BYTE>(this, IDC_PARITY, v.parity);
    v.stopBits = GetIndex<BYTE>(this, IDC_STOP_BITS, v.stopBits);
    v.dtrControl = GetIndex<DWORD>(this, IDC_DTR, v.dtrControl);
    v.rtsControl = GetIndex<DWORD>(this, IDC_RTS, v.rtsControl);
    v.waitDsr = GetDlgItemCheck(this, IDC_WAIT_DSR);
    v.waitCts = GetDlgItemCheck(this, IDC_WAIT_CTS);
    v.fifo = GetDlgItemCheck(this, IDC_FIFO);
    v.syncAfterConnect = GetDlgItemCheck(this, IDC_SYNC_AFTER_CONNECT);
    v.periodicSync = GetDlgItemCheck(this, IDC_PERIODIC_SYNC);
    v.capture = GetDlgItemCheck(this, IDC_CAPTURE);
    v.captureFile = GetDlgItemString(this, IDC_CAPTURE_FILE);
    // GetNumber writes a DWORD while the field is a BYTE, so the hours pass through this variable.
    DWORD hours = v.syncHours;
    // Evaluation stops at the first refused number, and the ones after it are not read.
    if (!GetNumber(this, IDC_ACCESS_PERIOD, kMaxDword, &v.accessSeconds) ||
        !GetNumber(this, IDC_FORBIDDEN_BAND, kMaxDword, &v.bandSeconds) ||
        !GetNumber(this, IDC_DELAY_BEFORE, kMaxDword, &v.delayBeforeSend) ||
        !GetNumber(this, IDC_RESPONSE_TIMEOUT, kMaxDword, &v.responseTimeout) ||
        !GetNumber(this, IDC_SYNC_HOURS, kMaxByte, &hours))
        return false;
    v.syncHours = static_cast<BYTE>(hours);
    // For the G family these two settings keep the values passed in.
    if (m_bOlderFamily) {
        v.transmission = GetIndex<DWORD>(this, IDC_TRANSMISSION, v.transmission);
        if (!GetNumber(this, IDC_DELAY_AFTER, kMaxDword, &v.delayAfterSend)) return false;
    }
    // Checked last, when all fields are in place, since the rules get the complete set of values.
    const DialogRefusal refusal = CheckCommDialogValues(v, m_bOlderFamily);
    if (refusal) ShowRefusal(this, refusal);
    return !refusal;
}

void CCommDlg::OnOK(wxCommandEvent&) {
    // Working on a copy keeps m_values intact when an entry is refused and the dialog stays open.
    CommDialogValues taken = m_values;
    if (!TakeValues(&taken)) return;
    m_values = taken;
    EndModal(wxID_OK);
}

// Changes only the text in the field; the setting itself follows on OK.
void CCommDlg::OnBrowseCaptureFile(wxCommandEvent&) {
    std::string path = GetDlgItemString(this, IDC_CAPTURE_FILE);
    if (ChooseFile(this, IDS_CAPTURE_FILE_TITLE, IDS_TEXT_FILE_FILTER, "txt", true, &path))
        SetDlgItemString(this, IDC_CAPTURE_FILE, path);
}

// ---------------------------------------------------------------------------

CGCommDlg::CGCommDlg(wxWindow* parent, const CommDialogValues& values) : CCommDlg(parent, values, "30731", false) {
    AddToolTipRect(FindWindow(IDC_PERIODIC_SYNC), IDS_TIP_PERIODIC_SYNC);
    AddToolTipRect(FindWindow(IDC_SYNC_HOURS), IDS_TIP_PERIODIC_SYNC);
    if (auto* modem = Control<wxButton>(this, IDC_MODEM_SETTINGS)) modem->SetBitmap(LoadResourceBitmap(IDB_MODEM));
    Bind(wxEVT_BUTTON, &CGCommDlg::OnModemSettings, this, IDC_MODEM_SETTINGS);
    Bind(wxEVT_RADIOBUTTON, &CGCommDlg::OnConnectionType, this, IDC_SERIAL);
    Bind(wxEVT_RADIOBUTTON, &CGCommDlg::OnConnectionType, this, IDC_MODEM);
    ShowValues();
}

void CGCommDlg::ShowValues() {
    CCommDlg::ShowValues();
    SetDlgItemCheck(this, m_values.modem ? IDC_MODEM : IDC_SERIAL, TRUE);
    // Reads the serial radio, so it has to come after the radio is set.
    EnableSerialControls();
}

// The connection type is stored first so that the base class's check already sees the new choice.
bool CGCommDlg::TakeValues(CommDialogValues* values) {
    values->modem = GetDlgItemCheck(this, IDC_MODEM);
    return CCommDlg::TakeValues(values);
}

// Choosing the modem opens its settings at once. Cancelling them leaves the modem chosen, with the
// previous line and number. The event made here only satisfies the handler's signature.
void CGCommDlg::OnConnectionType(wxCommandEvent&) {
    m_values.modem = GetDlgItemCheck(this, IDC_MODEM);
    if (m_values.modem) {
        wxCommandEvent open(wxEVT_BUTTON, IDC_MODEM_SETTINGS);
        OnModemSettings(open);
    }
    EnableSerialControls();
}

// The dial string is split into phone and access code for editing and joined again on OK. The
// result stays in this dialog's m_values and reaches the document only if this dialog also ends
// with OK.
void CGCommDlg::OnModemSettings(wxCommandEvent&) {
    const DialParts parts = SplitDialString(m_values.modemDial);
    CModemDlg dialog(this, m_values.modemLine, parts.phone, parts.accessCode);
    if (dialog.ShowModal() != wxID_OK) return;
    m_values.modemLine = dialog.GetLine();
    m_values.modemDial = JoinDialString({dialog.GetPhone(), dialog.GetAccessCode()});
}

// Disabled controls keep their contents, and TakeValues still reads them, so the serial settings
// survive a switch to the modem.
void CGCommDlg::EnableSerialControls() {
    const BOOL serial = GetDlgItemCheck(this, IDC_SERIAL);
    for (int id : kSerialControls) EnableDlgItem(this, id, serial);
}
