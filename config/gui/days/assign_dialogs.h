// The days dialog (156) and the week assignment dialog (140).
#pragma once

#include <wx/dialog.h>

#include <string>

#include "config/day_assignment.h"

class CProgramEditor;

// The days on which a program is to run: the days it already runs on are
// checked and cannot be changed; OK gives the newly checked days. The
// dialog has no Cancel: closing it gives no days.
class CAssignDaysDlg : public wxDialog {
public:
    enum : int { IDC_TEXT = 1107, IDC_MONDAY = 1100 };
    explicit CAssignDaysDlg(wxWindow* parent);
    int ShowModal() override;
    bool TransferDataFromWindow() override;

    // In: the days that already run the program; out: the new days.
    WORD m_nDayMask = 0;
    std::string m_strProgram;

private:
    bool m_bPrepared = false;
};

// The program of every weekday of a room or a group, with the program of
// the current day shown in a preview whose changes are not kept.
class CWeekAssignDlg : public wxDialog {
public:
    enum : int { IDC_NAME = 1001, IDC_MONDAY = 1030, IDC_PREVIEW = 1127 };
    CWeekAssignDlg(wxWindow* parent, WeekAssignment& week);
    int ShowModal() override;
    // Prepares the controls as ShowModal does (tests look at them first).
    void Prepare();
    int GetCurrentDay() const { return m_nDay; }
    // The program type of the editor in the preview, -1 none.
    int GetPreviewType() const { return m_nPreviewType; }

private:
    void OnDayChosen(int day, bool selectionChanged);
    void ShowPreview(int choice);

    WeekAssignment& m_week;
    int m_nDay = 0;
    int m_nPreviewType = -1;
    BYTE m_abPreview[kProgramBytes]{};
    CProgramEditor* m_pEditor = nullptr;
    bool m_bPrepared = false;
};
