/*
 * Lists the units of whichever document was given and edits them in place, opening the family's
 * own dialog for the selected entry. Doc() serves the operations both documents share, while
 * EditUnit goes to the concrete document, loads a copy of the unit's values and stores it back
 * only after OK. The list is read anew from the document after each operation, and a list position
 * is used directly as the unit's index.
 */
#include "config/gui/dialogs/unit_list_dlg.h"

#include <wx/listbox.h>

#include <cstdio>

#include "config/g_kavrel_set_doc.h"
#include "config/gui/dialogs/unit_dlg.h"
#include "config/kavrel_set_doc.h"
#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"

namespace {

// The bit of a unit's selection flags that marks a unit added in this
// dialog and not yet prepared.
constexpr WORD kNewUnitFlag = 0x0001;

}  // namespace

CUnitListDlg::CUnitListDlg(wxWindow* parent, CGKavrelSetDoc* docG, CKavrelSetDoc* doc) : m_pDocG(docG), m_pDoc(doc) {
    LoadDialogLayout(this, parent, "202");
    // OK is the only button: Esc and the close box must not stand for it,
    // since closing without OK drops the "write all after opening" switch.
    SetEscapeId(wxID_CANCEL);
    FillList();
    SetDlgItemCheck(this, IDC_WRITE_ALL_ON_OPEN, Doc().m_bWriteAllOnOpen);
    if (wxWindow* count = FindWindow(IDC_COUNT)) AddToolTipRect(count, 10004);
    Bind(wxEVT_BUTTON, &CUnitListDlg::OnChange, this, IDC_CHANGE);
    Bind(wxEVT_LISTBOX_DCLICK, &CUnitListDlg::OnChange, this, IDC_UNITS);
    Bind(wxEVT_BUTTON, &CUnitListDlg::OnAdd, this, IDC_ADD);
    Bind(wxEVT_BUTTON, &CUnitListDlg::OnRemove, this, IDC_REMOVE);
    Bind(wxEVT_BUTTON, &CUnitListDlg::OnOK, this, wxID_OK);
    Fit();
}

CUnitSetDocBase& CUnitListDlg::Doc() {
    // The casts give both branches one common type. With m_pDocG null, m_pDoc is dereferenced, so
    // one of the two must be set.
    return m_pDocG ? static_cast<CUnitSetDocBase&>(*m_pDocG) : static_cast<CUnitSetDocBase&>(*m_pDoc);
}

void CUnitListDlg::FillList() {
    auto* list = wxDynamicCast(FindWindow(IDC_UNITS), wxListBox);
    if (!list) return;
    // Clearing also drops the selection; a caller that needs it has to set it again.
    list->Clear();
    const std::vector<std::string> names = Doc().ReadUnitNames();
    for (const std::string& name : names) list->Append(wxString::FromUTF8(name.c_str()));
    char count[16];
    std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(names.size()));
    SetDlgItemString(this, IDC_COUNT, count);
}

int CUnitListDlg::Selected() const {
    auto* list = wxDynamicCast(FindWindow(IDC_UNITS), wxListBox);
    return list ? list->GetSelection() : wxNOT_FOUND;
}

bool CUnitListDlg::EditUnit(int position) {
    if (m_pDocG) {
        CGControlUnit* unit = m_pDocG->GetUnitByIndex(position);
        GUnitDialogValues values;
        if (!unit || !LoadGUnitValues(*unit, &values)) return false;
        const bool isNew = (unit->m_wSelection & kNewUnitFlag) != 0;
        // The range test precedes the cast because a WORD would wrap: 65537 would be looked up as
        // address 1. The position tells the document which unit is asking.
        CGUnitDlg dialog(this, values, isNew, [this, position](long address) {
            return address >= 0 && address <= 0xFFFF && m_pDocG->IsAddressTaken(static_cast<WORD>(address), position);
        });
        if (dialog.ShowModal() != wxID_OK) return false;
        // GetValues refers to a member of the dialog, so the values are stored while the dialog
        // still exists.
        StoreGUnitValues(dialog.GetValues(), *unit);
        return true;
    }
    CControlUnit* unit = m_pDoc->GetUnitByIndex(position);
    UnitDialogValues values;
    if (!unit || !LoadUnitValues(*unit, &values)) return false;
    CUnitDlg dialog(this, values);
    if (dialog.ShowModal() != wxID_OK) return false;
    StoreUnitValues(dialog.GetValues(), *unit);
    return true;
}

void CUnitListDlg::OnChange(wxCommandEvent&) {
    const int position = Selected();
    if (position == wxNOT_FOUND) return;
    if (EditUnit(position)) m_bChanged = true;
    // Runs after a cancelled edit too, so the position is selected again below in either case.
    FillList();
    if (auto* list = wxDynamicCast(FindWindow(IDC_UNITS), wxListBox))
        if (position < static_cast<int>(list->GetCount())) list->SetSelection(position);
}

// The unit enters the document before its dialog opens, so cancelling that dialog leaves the unit
// in the set and m_bChanged true.
void CUnitListDlg::OnAdd(wxCommandEvent& event) {
    Doc().AddNewUnit();
    FillList();
    m_bChanged = true;
    auto* list = wxDynamicCast(FindWindow(IDC_UNITS), wxListBox);
    if (!list || list->IsEmpty()) return;
    // OnChange works on the selected entry, so the new unit, taken to be the last one, is selected
    // first.
    list->SetSelection(static_cast<int>(list->GetCount()) - 1);
    OnChange(event);
}

void CUnitListDlg::OnRemove(wxCommandEvent&) {
    const int position = Selected();
    if (position == wxNOT_FOUND) return;
    Doc().RemoveUnitAt(position);
    // Nothing is selected after the refill, so a second press removes nothing until another unit
    // is chosen.
    FillList();
    m_bChanged = true;
}

void CUnitListDlg::OnOK(wxCommandEvent&) {
    Doc().SetWriteAllOnOpen(GetDlgItemCheck(this, IDC_WRITE_ALL_ON_OPEN));
    EndModal(wxID_OK);
}
