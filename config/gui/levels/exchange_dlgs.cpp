/*
 * Edits exchange days, either one level after another for a single unit or one level for several
 * chosen units. CExchangeDayControls carries a day between the data and the date and weekday
 * controls for both dialogs. The single-unit dialog saves the shown level into the caller's struct
 * at each level change and on OK, while the global one writes to it on OK only.
 */
#include "config/gui/levels/exchange_dlgs.h"

#include <wx/checklst.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/stattext.h>

#include "foundation/gui/dialog_helpers.h"

// The handler captures this, so the object must stay at its address while the dialog handles
// events; both dialogs hold it as a member.
CExchangeDayControls::CExchangeDayControls(wxDialog* dialog) : m_pDialog(dialog) {
    if (wxWindow* picker = dialog->FindWindow(IDC_DATE))
        picker->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& e) {
            int day = 0, month = 0, year = 0;
            if (ReadPickerDate(m_pDialog, IDC_DATE, &day, &month, &year))
                SetDlgItemIndex(m_pDialog, IDC_WEEKDAY, WeekdayOfDate(year, month, day));
            e.Skip();
        });
}

void CExchangeDayControls::Show(const ExchangeDay& day) {
    ShowPickerDate(m_pDialog, IDC_DATE, day.day, day.month, day.year);
    // The stored weekday may differ from the date's own, so it is shown as stored. The remainder
    // keeps the index within 0 to 6: a stored 7 selects entry 0.
    SetDlgItemIndex(m_pDialog, IDC_WEEKDAY, day.weekday % 7);
}

ExchangeDay CExchangeDayControls::Read(const ExchangeDay& previous) const {
    // Starting from the previous day keeps its date or weekday when the control gives none.
    ExchangeDay d = previous;
    int day = 0, month = 0, year = 0;
    if (ReadPickerDate(m_pDialog, IDC_DATE, &day, &month, &year)) {
        d.day = static_cast<BYTE>(day);
        d.month = static_cast<BYTE>(month);
        d.year = static_cast<WORD>(year);
    }
    const int weekday = GetDlgItemIndex(m_pDialog, IDC_WEEKDAY);
    if (weekday >= 0) d.weekday = static_cast<BYTE>(weekday);
    return ClampExchangeDay(d);
}

// Members are initialized in the order of their declaration: m_level loads the layout first, and
// only then can m_day find the date picker to bind to.
CExchangeProgramDlg::CExchangeProgramDlg(wxWindow* parent, GExchangeLevels& levels)
    : m_levels(levels),
      m_level(WithLayout(this, parent, "162"),
              [this](int level) {
                  Save(m_nShownLevel);
                  m_nShownLevel = level - 1;
                  Load(m_nShownLevel);
              }),
      m_day(this) {
    if (auto* name = dynamic_cast<wxStaticText*>(FindWindow(IDC_UNIT))) name->SetLabel(ToWxString(levels.unitName));
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent&) {
             Save(m_nShownLevel);
             EndModal(wxID_OK);
         },
         wxID_OK);
    Load(0);
    Layout();
    Fit();
}

void CExchangeProgramDlg::Load(int l) {
    m_day.Show(m_levels.day[l]);
    SetDlgItemCheck(this, IDC_ACTIVE, m_levels.active[l]);
    m_level.ShowPriority();
}

void CExchangeProgramDlg::Save(int l) {
    m_levels.day[l] = m_day.Read(m_levels.day[l]);
    m_levels.active[l] = GetDlgItemCheck(this, IDC_ACTIVE);
}

// There is no level callback because the number only selects the target level; changing it leaves
// the shown day as it is.
CGlobalExchangeDlg::CGlobalExchangeDlg(wxWindow* parent, GlobalExchangeLevel& level)
    : m_data(level), m_level(WithLayout(this, parent, "30732"), nullptr), m_day(this) {
    m_pUnits = dynamic_cast<wxCheckListBox*>(FindWindow(IDC_UNITS));
    FillUnitList(m_pUnits, level.units);
    m_level.SetLevel(level.level);
    SetDlgItemCheck(this, IDC_SWITCH, level.switchOn);
    m_day.Show(level.day);
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent&) {
             m_data.level = m_level.Level();
             m_data.switchOn = GetDlgItemCheck(this, IDC_SWITCH);
             m_data.day = m_day.Read(m_data.day);
             ReadUnitList(m_pUnits, &m_data.units);
             EndModal(wxID_OK);
         },
         wxID_OK);
    Layout();
    Fit();
}
