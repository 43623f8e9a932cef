/*
 * Fills the display, general and network dialogs from their values and takes the entries back on
 * OK. Each OnOK gathers the controls into a copy, refuses a number field that cannot be read, then
 * has the whole copy checked. Only a copy that passes replaces m_values and ends the dialog. A
 * refusal leaves the dialog open and the earlier values untouched.
 */
#include "foundation/settings/gui/preference_dialogs.h"

#include <wx/button.h>

#include <string>

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "foundation/gui/file_chooser.h"
#include "foundation/gui/resource_bitmap.h"

namespace {

enum : UINT { IDS_PICTURE_TITLE = 58132, IDS_PICTURE_FILTER = 58133, IDB_BROWSE = 155 };

// The check boxes of the display dialog and the values they stand for.
struct DisplayCheck {
    int id;
    BOOL DisplayDialogValues::*value;
};
// The constructor and OnOK both run over this table, so one row is enough to have a check box
// shown and stored. The ids must match the controls of layout 145.
constexpr DisplayCheck kDisplayChecks[] = {
    {1060, &DisplayDialogValues::showProgramGraph},    {1059, &DisplayDialogValues::showProgramTable},
    {1052, &DisplayDialogValues::showPositionColumn},  {1056, &DisplayDialogValues::joinDays},
    {1079, &DisplayDialogValues::archiveBackground},   {1055, &DisplayDialogValues::showTemperatureBars},
    {1057, &DisplayDialogValues::showParentProgramState}, {1109, &DisplayDialogValues::useTextColor},
    {1081, &DisplayDialogValues::useOwnFont},          {1110, &DisplayDialogValues::useBackColor},
    {1061, &DisplayDialogValues::showControlState},    {1172, &DisplayDialogValues::gridLines},
    {1173, &DisplayDialogValues::autoSelect},
};
// The position in the array is the backgroundMode: 0 system, 1 grey, 2 picture. Reordering the
// entries would change the meaning of values already stored.
constexpr int kBackgroundRadios[] = {CDisplayDlg::IDC_BACK_SYSTEM, CDisplayDlg::IDC_BACK_GREY,
                                     CDisplayDlg::IDC_BACK_PICTURE};

// A number field read for the check that follows: text that is no number
// is refused with the range the field has in the values' check.
bool ReadNumberField(wxWindow* dialog, int id, long* value, const DialogRefusal& rangeOfField) {
    if (ReadDlgItemNumber(dialog, id, value)) return true;
    ShowRefusal(dialog, rangeOfField);
    // False makes the calling OnOK return early, with the dialog still open.
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

CDisplayDlg::CDisplayDlg(wxWindow* parent, const DisplayDialogValues& values) : m_values(values) {
    LoadDialogLayout(this, parent, "145");
    // The cast gives null when the control is absent or is no wxButton, and the picture is then
    // left out.
    if (auto* browse = dynamic_cast<wxButton*>(FindWindow(IDC_BROWSE_PICTURE)))
        browse->SetBitmap(LoadResourceBitmap(IDB_BROWSE));
    for (const DisplayCheck& c : kDisplayChecks) SetDlgItemCheck(this, c.id, values.*c.value);
    SetDlgItemNumber(this, IDC_DISPLAY_GRAPH_SIZE, values.graphSize);
    SetDlgItemNumber(this, IDC_DISPLAY_AUTOSELECT_TIME, values.autoSelectTime);
    SetDlgItemString(this, IDC_PICTURE_FILE, values.backgroundFile);
    // Guards the array index: a mode such as -1 or 3 selects no radio button here.
    if (values.backgroundMode >= 0 && values.backgroundMode < 3)
        SetDlgItemCheck(this, kBackgroundRadios[values.backgroundMode], TRUE);
    Bind(wxEVT_BUTTON, &CDisplayDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDisplayDlg::OnBrowse, this, IDC_BROWSE_PICTURE);
}

void CDisplayDlg::OnOK(wxCommandEvent&) {
    // Starting from the present values keeps whatever has no control in this dialog.
    DisplayDialogValues v = m_values;
    for (const DisplayCheck& c : kDisplayChecks) v.*c.value = GetDlgItemCheck(this, c.id);
    // When no radio button is on, backgroundMode keeps the value it had.
    for (int mode = 0; mode < 3; ++mode)
        if (GetDlgItemCheck(this, kBackgroundRadios[mode])) v.backgroundMode = mode;
    v.backgroundFile = GetDlgItemString(this, IDC_PICTURE_FILE);
    // The || stops at the first field that fails, so the user gets one message at a time.
    if (!ReadNumberField(this, IDC_DISPLAY_GRAPH_SIZE, &v.graphSize,
                         DialogRefusal::Range(IDC_DISPLAY_GRAPH_SIZE, kMinGraphSize, kMaxGraphSize)) ||
        !ReadNumberField(this, IDC_DISPLAY_AUTOSELECT_TIME, &v.autoSelectTime,
                         DialogRefusal::Range(IDC_DISPLAY_AUTOSELECT_TIME, kMinIntField, kMaxIntField)))
        return;
    // Runs after all controls are read, so the check sees the new entries together and not mixed
    // with old ones.
    if (const DialogRefusal refusal = CheckDisplayValues(v)) {
        ShowRefusal(this, refusal);
        return;
    }
    m_values = v;
    EndModal(wxID_OK);
}

void CDisplayDlg::OnBrowse(wxCommandEvent&) {
    // The chooser receives the current entry in path. The field is rewritten only when it reports
    // success, and m_values stays as it is until OK.
    std::string path = GetDlgItemString(this, IDC_PICTURE_FILE);
    if (ChooseFile(this, IDS_PICTURE_TITLE, IDS_PICTURE_FILTER, "bmp", false, &path))
        SetDlgItemString(this, IDC_PICTURE_FILE, path);
}

// ---------------------------------------------------------------------------

CGeneralDlg::CGeneralDlg(wxWindow* parent, const GeneralDialogValues& values) : m_values(values) {
    LoadDialogLayout(this, parent, "158");
    SetDlgItemNumber(this, IDC_GENERAL_TEMPERATURE, values.defaultProgramTemp);
    Bind(wxEVT_BUTTON, &CGeneralDlg::OnOK, this, wxID_OK);
}

void CGeneralDlg::OnOK(wxCommandEvent&) {
    GeneralDialogValues v = m_values;
    // The range is passed for the message about unreadable text; a number that was read is judged
    // by CheckGeneralValues below.
    if (!ReadNumberField(this, IDC_GENERAL_TEMPERATURE, &v.defaultProgramTemp,
                         DialogRefusal::Range(IDC_GENERAL_TEMPERATURE, kMinDefaultProgramTemp,
                                              kMaxDefaultProgramTemp)))
        return;
    if (const DialogRefusal refusal = CheckGeneralValues(v)) {
        ShowRefusal(this, refusal);
        return;
    }
    m_values = v;
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------

CNetworkDlg::CNetworkDlg(wxWindow* parent, const NetworkDialogValues& values) : m_values(values) {
    LoadDialogLayout(this, parent, "174");
    SetDlgItemString(this, IDC_ADDRESS, values.serverAddress);
    // Any function other than 1 shows as server, in step with OnOK, which stores 1 for the client
    // button and 0 otherwise.
    SetDlgItemCheck(this, values.function == 1 ? IDC_CLIENT : IDC_SERVER, TRUE);
    // Switched on whatever the values say, because OnOK stores the same protocol in every case.
    SetDlgItemCheck(this, IDC_TCPIP, TRUE);
    SetDlgItemNumber(this, IDC_NETWORK_PORT, values.port);
    SetDlgItemString(this, IDC_NETWORK_PERMITTED, values.permittedClients);
    Bind(wxEVT_BUTTON, &CNetworkDlg::OnOK, this, wxID_OK);
}

void CNetworkDlg::OnOK(wxCommandEvent&) {
    NetworkDialogValues v = m_values;
    v.serverAddress = GetDlgItemString(this, IDC_ADDRESS);
    v.function = GetDlgItemCheck(this, IDC_CLIENT) ? 1 : 0;
    // Fixed, not read from a control: any other number the values held is replaced by 0 on OK.
    v.protocol = 0;
    v.permittedClients = GetDlgItemString(this, IDC_NETWORK_PERMITTED);
    if (!ReadNumberField(this, IDC_NETWORK_PORT, &v.port, DialogRefusal::Range(IDC_NETWORK_PORT, kMinNetPort, kMaxNetPort)))
        return;
    // The two text fields are judged here for the first time, as the step above reads the port
    // alone.
    if (const DialogRefusal refusal = CheckNetworkValues(v)) {
        ShowRefusal(this, refusal);
        return;
    }
    m_values = v;
    EndModal(wxID_OK);
}
