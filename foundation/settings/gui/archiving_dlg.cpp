/*
 * Ties a working copy of the archiving values to the controls through two tables that pair control
 * ids with members. The constructor fills the controls from them; after that a chosen period goes
 * into the copy at once, while the check boxes are collected together by TakeSwitches. OK collects
 * them a last time before the caller reads Values.
 */
#include "foundation/settings/gui/archiving_dlg.h"

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"

namespace {

struct Switch {
    int id;
    BOOL ArchivingDialogValues::*value;
};
// Filling and collecting both run over this table, so a switch missing here would be neither shown
// nor stored.
constexpr Switch kSwitches[] = {
    {CArchivingDlg::IDC_EVENTS, &ArchivingDialogValues::events},
    {CArchivingDlg::IDC_ACTUAL, &ArchivingDialogValues::actual},
    {CArchivingDlg::IDC_DESIRED, &ArchivingDialogValues::desired},
    {CArchivingDlg::IDC_CONSUMPTION, &ArchivingDialogValues::consumption},
    {CArchivingDlg::IDC_AVERAGE, &ArchivingDialogValues::average},
    {CArchivingDlg::IDC_BACKFILL, &ArchivingDialogValues::backfill},
    {CArchivingDlg::IDC_CONTROL_STATE, &ArchivingDialogValues::controlState},
};
struct Period {
    int id;
    DWORD ArchivingDialogValues::*minutes;
};
constexpr Period kPeriods[] = {
    {CArchivingDlg::IDC_ACTUAL_PERIOD, &ArchivingDialogValues::periodActual},
    {CArchivingDlg::IDC_DESIRED_PERIOD, &ArchivingDialogValues::periodDesired},
    {CArchivingDlg::IDC_CONSUMPTION_PERIOD, &ArchivingDialogValues::periodConsumption},
};

}  // namespace

CArchivingDlg::CArchivingDlg(wxWindow* parent, const ArchivingDialogValues& values) : m_values(values) {
    LoadDialogLayout(this, parent, "146");
    for (const Switch& s : kSwitches) SetDlgItemCheck(this, s.id, values.*s.value);
    for (const Period& p : kPeriods) {
        // A period outside the list, such as 7, shows as 5 minutes but stays 7 in m_values until
        // an entry is chosen.
        SetDlgItemIndex(this, p.id, ArchivingPeriodIndex(values.*p.minutes));
        // Choosing an entry sets the period to its minutes.
        Bind(
            wxEVT_CHOICE,
            [this, p](wxCommandEvent&) { m_values.*p.minutes = ArchivingPeriodOfIndex(GetDlgItemIndex(this, p.id)); },
            p.id);
    }
    ApplyEnables();
    // These three switches are the ones on this dialog that other controls depend on; the
    // remaining check boxes can wait for OK.
    for (int id : {IDC_ACTUAL, IDC_DESIRED, IDC_CONSUMPTION})
        Bind(
            wxEVT_CHECKBOX,
            [this](wxCommandEvent&) {
                // ApplyEnables judges by m_values and not by the controls, so the new state has to
                // be taken first.
                TakeSwitches();
                ApplyEnables();
            },
            id);
    Bind(wxEVT_BUTTON, &CArchivingDlg::OnOK, this, wxID_OK);
}

void CArchivingDlg::TakeSwitches() {
    for (const Switch& s : kSwitches) m_values.*s.value = GetDlgItemCheck(this, s.id);
}

// Greying a control leaves its value in m_values as it was.
void CArchivingDlg::ApplyEnables() {
    const ArchivingEnables e = ArchivingControlStates(m_values);
    EnableDlgItem(this, IDC_ACTUAL_PERIOD, e.periodActual);
    EnableDlgItem(this, IDC_DESIRED_PERIOD, e.periodDesired);
    EnableDlgItem(this, IDC_CONSUMPTION_PERIOD, e.periodConsumption);
    EnableDlgItem(this, IDC_AVERAGE, e.average);
    EnableDlgItem(this, IDC_BACKFILL, e.backfill);
}

void CArchivingDlg::OnOK(wxCommandEvent&) {
    // Picks up the boxes without a click handler, such as events and average; the periods are
    // already in m_values.
    TakeSwitches();
    EndModal(wxID_OK);
}
