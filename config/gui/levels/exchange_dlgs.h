// Dialog 162, the four exchange levels of a G-family unit, and dialog
// 30732, one exchange level in all chosen units: a date and the weekday
// whose week program the unit runs on it.
#pragma once

#include <wx/dialog.h>

#include "config/g_exchange_levels.h"
#include "config/gui/levels/level_widgets.h"

class wxCheckListBox;

// The date picker 1171 and the weekday list 1130 of both dialogs: choosing
// a date sets the weekday to the date's own one.
class CExchangeDayControls {
public:
    enum : int { IDC_DATE = 1171, IDC_WEEKDAY = 1130 };
    explicit CExchangeDayControls(wxDialog* dialog);
    void Show(const ExchangeDay& day);
    // The picked date (clamped) with the chosen weekday.
    ExchangeDay Read(const ExchangeDay& previous) const;

private:
    wxDialog* m_pDialog;
};

class CExchangeProgramDlg : public wxDialog {
public:
    enum : int { IDC_UNIT = 1001, IDC_ACTIVE = 1051 };
    CExchangeProgramDlg(wxWindow* parent, GExchangeLevels& levels);

private:
    void Load(int l);
    void Save(int l);

    GExchangeLevels& m_levels;
    CLevelNumber m_level;
    CExchangeDayControls m_day;
    int m_nShownLevel = 0;
};

class CGlobalExchangeDlg : public wxDialog {
public:
    enum : int { IDC_UNITS = 1111, IDC_SWITCH = 1140 };
    CGlobalExchangeDlg(wxWindow* parent, GlobalExchangeLevel& level);

private:
    GlobalExchangeLevel& m_data;
    CLevelNumber m_level;
    CExchangeDayControls m_day;
    wxCheckListBox* m_pUnits = nullptr;
};
