// Controls the level dialogs share: the level number with its wrapping spin
// button, the read-only program preview, the time rows and the unit list.
#pragma once

#include <wx/window.h>

#include <functional>
#include <vector>

#include "config/level_programs.h"

class wxCheckListBox;
class wxDialog;
class wxSpinButton;
class wxTextCtrl;

// Loads the dialog's layout and gives the dialog back, so that members made
// from its controls (CLevelNumber) can be initialised after it.
wxDialog* WithLayout(wxDialog* dialog, wxWindow* parent, const char* layout);

// Edit 1031 with spin button 1032. A spin control would clamp, but the
// number wraps: 0 shows level 4 and 5 shows level 1, typed or spun.
class CLevelNumber {
public:
    enum : int { IDC_LEVEL = 1031, IDC_SPIN = 1032, IDC_PRIORITY = 1045 };
    // onChange runs with the new level (1-4) after the number changed.
    CLevelNumber(wxDialog* dialog, std::function<void(int)> onChange);
    int Level() const { return m_nLevel; }
    void SetLevel(int level);
    // Static 1045 shows the priority word of the level.
    void ShowPriority();

private:
    void OnText();
    void OnSpin(int position);

    wxDialog* m_pDialog;
    wxTextCtrl* m_pEdit = nullptr;
    wxSpinButton* m_pSpin = nullptr;
    std::function<void(int)> m_onChange;
    int m_nLevel = 1;
};

// The graph of a program entry, drawn as the program drawing does, read only.
// The mouse position over it is reported as hour and value.
class CProgramPreview : public wxWindow {
public:
    // Fills the placeholder panel of the layout.
    explicit CProgramPreview(wxWindow* placeholder);
    void ShowProgram(const PROGRAMCHOICE* entry);
    const PROGRAMCHOICE* Shown() const { return m_pShown; }
    // Called with the hour and value under the mouse, or false outside.
    void SetPointerReport(std::function<void(bool inside, UINT hour, UINT value)> report) {
        m_report = std::move(report);
    }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    const PROGRAMCHOICE* m_pShown = nullptr;
    std::function<void(bool, UINT, UINT)> m_report;
};

// The hour and minute edits and the date picker of one level time.
struct LevelTimeControls {
    int hour, minute, date;
};
inline constexpr LevelTimeControls kStartTimeControls{1033, 1034, 1166};
inline constexpr LevelTimeControls kEndTimeControls{1038, 1039, 1167};
void ShowLevelTime(wxWindow* dialog, const LevelTimeControls& ids, const LevelTime& t);
// The typed time with hours and minutes clamped; the date as picked.
LevelTime ReadLevelTime(wxWindow* dialog, const LevelTimeControls& ids, const LevelTime& previous);
// A date picker's date (day, month, full year), and putting one in.
void ShowPickerDate(wxWindow* dialog, int id, int day, int month, int year);
bool ReadPickerDate(wxWindow* dialog, int id, int* day, int* month, int* year);

// Check list 1111 with every unit of a global dialog.
void FillUnitList(wxCheckListBox* list, const std::vector<GlobalUnitChoice>& units);
void ReadUnitList(wxCheckListBox* list, std::vector<GlobalUnitChoice>* units);

wxString ToWxString(const std::string& s);
