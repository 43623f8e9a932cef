// CArchivingDlg (layout 146): what a set archives and how often. The set
// document fills the values and reads them back after OK.
#pragma once

#include <wx/dialog.h>

#include "foundation/settings/archiving_dialog_values.h"

class CArchivingDlg : public wxDialog {
public:
    CArchivingDlg(wxWindow* parent, const ArchivingDialogValues& values);
    const ArchivingDialogValues& Values() const { return m_values; }

    enum : int {
        IDC_ACTUAL = 1061,
        IDC_EVENTS = 1062,
        IDC_ACTUAL_PERIOD = 1063,
        IDC_DESIRED = 1064,
        IDC_CONSUMPTION = 1065,
        IDC_DESIRED_PERIOD = 1066,
        IDC_CONSUMPTION_PERIOD = 1067,
        IDC_AVERAGE = 1068,
        IDC_BACKFILL = 1069,
        IDC_CONTROL_STATE = 1070,
    };

private:
    void TakeSwitches();
    void ApplyEnables();
    void OnOK(wxCommandEvent& event);
    ArchivingDialogValues m_values;
};
