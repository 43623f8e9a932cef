// Dialog 141, the four overlay levels of an older-family unit in five rows
// of room and program, and dialog 159, one overlay level for all rooms of
// the chosen units of either family.
#pragma once

#include <wx/dialog.h>

#include "config/g_overlay_levels.h"
#include "config/gui/levels/level_widgets.h"
#include "config/older_overlay_levels.h"

class wxCheckListBox;
class wxChoice;

class COverlayProgramDlg : public wxDialog {
public:
    enum : int {
        IDC_UNIT = 1001,
        IDC_FIRST_HOUR = 1002,
        IDC_GRAPH = 1048,
        IDC_READOUT = 1050,
        IDC_ACTIVE = 1051,
        IDC_FIRST_ROOM = 1052,
        IDC_FIRST_PROGRAM = 1057,
    };
    COverlayProgramDlg(wxWindow* parent, OlderOverlayLevels& levels);
    int ShownLevel() const { return m_nShownLevel + 1; }
    const CProgramPreview* Preview() const { return m_pGraph; }

private:
    void OnLevelChange(int level);
    void LoadLevel(int l);
    // The shown level's controls into the level; only a level the user
    // edited is stored, so that an OK without edits changes nothing.
    void StoreShownLevel();
    void OnRoomComboChange(int row);
    void ShowRowProgram(int row);
    void OnOK(wxCommandEvent& event);
    void Edited() { m_bEdited = true; }

    OlderOverlayLevels& m_levels;
    CLevelNumber m_level;
    int m_nShownLevel = 0;
    bool m_bEdited = false;
    wxChoice* m_apRoom[kOverlayRows]{};
    wxChoice* m_apProgram[kOverlayRows]{};
    CProgramPreview* m_pGraph = nullptr;
};

class CGlobalOverlayDlg : public wxDialog {
public:
    enum : int { IDC_PROGRAM = 1027, IDC_UNITS = 1111, IDC_PREVIEW = 1127, IDC_SWITCH = 1140 };
    CGlobalOverlayDlg(wxWindow* parent, GlobalOverlayLevel& level);
    const CProgramPreview* Preview() const { return m_pPreview; }

private:
    void OnProgramSelChange();
    void OnOK(wxCommandEvent& event);

    GlobalOverlayLevel& m_data;
    CLevelNumber m_level;
    wxChoice* m_pProgram = nullptr;
    wxCheckListBox* m_pUnits = nullptr;
    CProgramPreview* m_pPreview = nullptr;
};
