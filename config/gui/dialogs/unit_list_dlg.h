// CUnitListDlg (layout 202): the units of a set, added, changed and removed
// one by one on the document's own unit objects. Closing it without OK keeps
// every unit change and drops only the "write all after opening" switch.
#pragma once

#include <wx/dialog.h>

class CGKavrelSetDoc;
class CKavrelSetDoc;
class CUnitSetDocBase;

class CUnitListDlg : public wxDialog {
public:
    // Exactly one of the two documents is given.
    CUnitListDlg(wxWindow* parent, CGKavrelSetDoc* docG, CKavrelSetDoc* doc);
    // A unit was added, changed or removed.
    bool WasChanged() const { return m_bChanged; }

    enum : int {
        IDC_UNITS = 1013,
        IDC_COUNT = 1007,
        IDC_CHANGE = 1012,
        IDC_ADD = 1008,
        IDC_REMOVE = 1009,
        IDC_WRITE_ALL_ON_OPEN = 1146,
    };

private:
    CUnitSetDocBase& Doc();
    void FillList();
    int Selected() const;
    void OnChange(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    // The unit at the list position in the family's dialog; true after OK.
    bool EditUnit(int position);

    CGKavrelSetDoc* m_pDocG;
    CKavrelSetDoc* m_pDoc;
    bool m_bChanged = false;
};
