/*
 * Moves values between the controls of the archive window dialogs and the public members that
 * callers fill before showing a dialog and read after it closes. Controls are found by the numeric
 * ids of the loaded layouts. The settings dialog copies its values in and out once, the range
 * dialog also corrects its two numbers while it is open, and the open-data dialog keeps the chosen
 * month in step with its list, where year 0 means that nothing is chosen.
 */
#include "archive/gui/arch_dialogs.h"

#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "archive/gui/arch_window_host.h"
#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/gui/resource_bitmap.h"
#include "foundation/gui/string_text.h"
#include "res/string_table.h"

namespace {

// The place of an id in its array is the value stored for the choice, so the order matters and not
// the number: graph 1 kind 2 is control 1073, and consumption mode 2 is 1072, because 1071 is the
// check box for thick lines.
constexpr int kPeriodRadios[] = {1058, 1149, 1150, 1151, 1060};
constexpr int kGraph1Radios[] = {1061, 1062, 1073, 1074, 1075};
constexpr int kGraph2Radios[] = {1064, 1065, 1066, 1076, 1077};
constexpr int kConsumptionRadios[] = {1069, 1070, 1072};

// A choice outside the array checks no button. For the three consumption radios 0 to 2 are
// accepted and 3 is ignored.
template <std::size_t N>
void SetRadio(wxWindow* dialog, const int (&ids)[N], int choice) {
    if (choice >= 0 && choice < static_cast<int>(N)) SetDlgItemCheck(dialog, ids[choice], TRUE);
}

// Returns the place of the first checked button. With none checked the fallback comes back, which
// lets callers pass the old value and keep it.
template <std::size_t N>
int GetRadio(wxWindow* dialog, const int (&ids)[N], int fallback) {
    for (std::size_t i = 0; i < N; ++i)
        if (GetDlgItemCheck(dialog, ids[i])) return static_cast<int>(i);
    return fallback;
}

}  // namespace

// ---- Display settings --------------------------------------------------------

CArchSettingsDlg::CArchSettingsDlg(wxWindow* parent) { LoadDialogLayout(this, parent, "177"); }

bool CArchSettingsDlg::TransferDataToWindow() {
    SetRadio(this, kPeriodRadios, PeriodChoiceOfWindow(m_nWindow));
    SetRadio(this, kGraph1Radios, m_nGraph1Kind);
    SetRadio(this, kGraph2Radios, m_nGraph2Kind);
    SetRadio(this, kConsumptionRadios, m_nConsumptionMode);
    SetDlgItemCheck(this, 1063, m_bAutoRange);
    SetDlgItemCheck(this, 1071, m_bThickLines);
    SetDlgItemCheck(this, 1067, m_bSyncScroll);
    SetDlgItemCheck(this, 1002, m_bUnitNames);
    return true;
}

bool CArchSettingsDlg::TransferDataFromWindow() {
    // The month's day count goes into the conversion from choice to window length, so the caller
    // must set m_wDaysOfMonth before the dialog is shown.
    m_nWindow = WindowOfPeriodChoice(GetRadio(this, kPeriodRadios, PeriodChoiceOfWindow(m_nWindow)), m_wDaysOfMonth);
    m_nGraph1Kind = GetRadio(this, kGraph1Radios, m_nGraph1Kind);
    m_nGraph2Kind = GetRadio(this, kGraph2Radios, m_nGraph2Kind);
    m_nConsumptionMode = GetRadio(this, kConsumptionRadios, m_nConsumptionMode);
    m_bAutoRange = GetDlgItemCheck(this, 1063);
    m_bThickLines = GetDlgItemCheck(this, 1071);
    m_bSyncScroll = GetDlgItemCheck(this, 1067);
    m_bUnitNames = GetDlgItemCheck(this, 1002);
    return true;
}

// ---- Export options ----------------------------------------------------------

CArchExportDlg::CArchExportDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "160");
    // Escape ends the dialog like OK, as the layout has no Cancel button for it to press.
    SetEscapeId(wxID_OK);
}

void CArchExportDlg::Run() {
    SetDlgItemNumber(this, 1112, m_nStep);
    SetDlgItemCheck(this, 1113, m_bAllPoints);
    ShowModal();
    // The controls can still be read here because ending a modal dialog hides it and does not
    // destroy it.
    long step = 0;
    // A step outside 1..60 keeps the one the dialog was given.
    if (ReadDlgItemNumber(this, 1112, &step) && step >= 1 && step <= 60) m_nStep = static_cast<int>(step);
    m_bAllPoints = GetDlgItemCheck(this, 1113);
}

// ---- Graph range -------------------------------------------------------------

CGraphRangeDlg::CGraphRangeDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "164");
    for (int id : {1141, 1142})
        if (wxWindow* edit = FindWindow(id))
            edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
                // The edit control needs the focus event for its own work, so it is passed on.
                event.Skip();
                // After the focus has moved, so that selecting the text
                // does not fight the control losing it.
                CallAfter([this] { ApplyEdits(); });
            });
}

// The members hold scaled values and the edits show them divided: with scale 10 a stored 250
// appears as 25. A scale of 0 counts as 1, which avoids a division by zero.
void CGraphRangeDlg::ShowValues() {
    const int scale = m_nScale ? m_nScale : 1;
    SetDlgItemNumber(this, 1141, m_nMin / scale);
    SetDlgItemNumber(this, 1142, m_nMax / scale);
    for (int id : {1141, 1142})
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) edit->SelectAll();
}

// Runs after either edit loses the focus and again on OK, since Enter can confirm the dialog while
// an edit still has the focus. If one edit holds no number, both stored values stay and
// ShowValues() writes them back over the typed text.
void CGraphRangeDlg::ApplyEdits() {
    long enteredMin = 0, enteredMax = 0;
    if (ReadDlgItemNumber(this, 1141, &enteredMin) && ReadDlgItemNumber(this, 1142, &enteredMax)) {
        int yMin = 0, yMax = 0;
        // The typed numbers go in unscaled, together with the limits and the scale; what comes
        // back is stored as the new range.
        ApplyGraphRange(static_cast<int>(enteredMin), static_cast<int>(enteredMax),
                        {m_nLower, m_nUpper, m_nScale ? m_nScale : 1}, &yMin, &yMax);
        m_nMin = static_cast<short>(yMin);
        m_nMax = static_cast<short>(yMax);
    }
    ShowValues();
}

bool CGraphRangeDlg::TransferDataToWindow() {
    ShowValues();
    return true;
}

bool CGraphRangeDlg::TransferDataFromWindow() {
    ApplyEdits();
    return true;
}

// ---- Open data file ----------------------------------------------------------

COpenDataDlg::COpenDataDlg(wxWindow* parent, int mode) : m_nMode(mode) {
    LoadDialogLayout(this, parent, "170");
    m_pList = dynamic_cast<wxListCtrl*>(FindWindow(1154));
    if (m_pList) {
        m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, &COpenDataDlg::OnItemChanged, this);
        // A double click works as the open button.
        m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
            // The activated row becomes the choice first, so that the month handed to the caller
            // is the one double-clicked.
            OnItemChanged(event);
            if (Validate() && TransferDataFromWindow()) EndModal(wxID_OK);
        });
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteMonthFile(); }, 1155);
}

bool COpenDataDlg::TransferDataToWindow() {
    SetTitle(LoadText(m_nMode == 0 ? 58200 : 58201));
    if (!m_pList) return true;
    // The list control takes ownership through AssignImageList(), so the image list is not deleted
    // here. It is assigned even when the icon could not be loaded.
    auto* images = new wxImageList(16, 16, true);
    wxBitmap icon = LoadResourceBitmap(m_nMode == 0 ? "frame_tb_archive.png" : "frame_tb_events.png");
    if (icon.IsOk()) {
        wxImage image = icon.ConvertToImage();
        if (image.GetWidth() != 16 || image.GetHeight() != 16) image.Rescale(16, 16);
        images->Add(wxBitmap(image));
    }
    m_pList->AssignImageList(images, wxIMAGE_LIST_SMALL);
    // Removes columns as well as rows, so filling the dialog a second time does not double the
    // columns.
    m_pList->ClearAll();
    const int columnTexts[] = {58198, 58199, 58202};
    // Sample texts give the column widths in the list's current font, with 10 pixels added to
    // each.
    const char* widthTexts[] = {"XXXXXXXXXX", "XXXXXXXX", "XXXXXXXX"};
    for (int c = 0; c < 3; ++c)
        m_pList->InsertColumn(c, LoadText(columnTexts[c]), wxLIST_FORMAT_LEFT,
                              m_pList->GetTextExtent(widthTexts[c]).x + 10);
    // Stays -1 unless OpenDataRows() finds a row to select for the month the caller set.
    int selected = -1;
    if (IArchWindowHost* host = GetArchWindowHost())
        m_rows = OpenDataRows(host->DataFiles(), m_nMode, m_strConfigName, m_wYear, m_wMonth, &selected);
    else
        m_rows.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const OpenDataRow& row = m_rows[i];
        const long item = m_pList->InsertItem(static_cast<long>(i), wxString::FromUTF8(row.period), 0);
        m_pList->SetItem(item, 1, wxString::FromUTF8(row.records));
        m_pList->SetItem(item, 2, wxString::FromUTF8(row.size));
        m_pList->SetItemData(item, static_cast<long>(row.data()));
    }
    if (selected >= 0) {
        // Selecting a row can send the selection event at once, and OnItemChanged() then reads
        // m_rows, which is why the rows are filled first.
        m_pList->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_pList->EnsureVisible(selected);
    } else {
        // The caller's month has no row, so the choice is cleared; otherwise OK would return a
        // month that is not in the list.
        m_wYear = 0;
        m_wMonth = 0;
    }
    return true;
}

void COpenDataDlg::OnItemChanged(wxListEvent& event) {
    const long row = event.GetIndex();
    // The list index is used directly as an index into m_rows, so both must keep the same order
    // and length.
    if (row < 0 || row >= static_cast<long>(m_rows.size())) return;
    m_wYear = m_rows[row].year;
    m_wMonth = m_rows[row].month;
}

void COpenDataDlg::OnDeleteMonthFile() {
    if (m_wYear == 0) return;
    // The second button, No, is the default, and the question waits without a time limit.
    if (MessageBoxTimed(this, 58203, 58022, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, kNoTimeout) != IDYES) return;
    IArchWindowHost* host = GetArchWindowHost();
    // When the file could not be deleted, the row and the choice stay as they were.
    if (!host || !host->DeleteDataFile(m_nMode, m_strConfigName, m_wYear, m_wMonth)) return;
    // Year in the high word, month in the low word: March 2024 gives 0x07E80003. The row whose
    // data() equals this is removed.
    const DWORD data = DWORD{m_wYear} << 16 | m_wMonth;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].data() != data) continue;
        m_rows.erase(m_rows.begin() + static_cast<long>(i));
        // Removed at the same index as in m_rows, so that later selections still find their month.
        if (m_pList) m_pList->DeleteItem(static_cast<long>(i));
        break;
    }
    // The deleted month must not be returned by OK; until another row is selected the dialog
    // reports no choice.
    m_wYear = 0;
    m_wMonth = 0;
}
