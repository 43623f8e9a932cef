// The room-by-room level dialogs of a G-family unit: the overlay levels
// (layout 30729) and the telephone levels (layout 30730). Both show the
// unit's devices in a check list; the program of the selected device is
// chosen from the entries its type may run and previewed below.
#pragma once

#include <wx/dialog.h>

#include <memory>

#include "config/g_exchange_levels.h"
#include "config/g_overlay_levels.h"
#include "config/gui/levels/level_widgets.h"

class wxCheckListBox;
class wxChoice;

class CDeviceLevelsDlg : public wxDialog {
public:
    enum : int { IDC_UNIT = 1001, IDC_ACTIVE = 1051, IDC_PREVIEW = 1127, IDC_DEVICES = 1128, IDC_PROGRAM = 1129 };

    int ShownLevel() const { return m_level.Level(); }
    const CProgramPreview* Preview() const { return m_pPreview; }

protected:
    CDeviceLevelsDlg(wxWindow* parent, const char* layout, GDeviceLevels& rows);
    // Puts the level's values into the controls and takes them back.
    virtual void LoadLevel(int l);
    virtual void SaveLevel(int l);
    void Start();

private:
    void OnLevelChange(int level);
    void OnRoomSelChange();
    void OnProgramSelChange();
    void OnRoomCheckChange(int row);
    void ShowEntry(int entry);
    void OnOK(wxCommandEvent& event);
    int SelectedEntry() const;

    GDeviceLevels& m_rows;
    CLevelNumber m_level;
    int m_nShownLevel = 0;
    wxCheckListBox* m_pDevices = nullptr;
    wxChoice* m_pProgram = nullptr;
    CProgramPreview* m_pPreview = nullptr;
    int m_nListedType = -1;
    int m_nShownProgram = -1;
};

class CGOverlayProgramDlg : public CDeviceLevelsDlg {
public:
    CGOverlayProgramDlg(wxWindow* parent, GOverlayLevels& levels);

protected:
    void LoadLevel(int l) override;
    void SaveLevel(int l) override;

private:
    GOverlayLevels& m_levels;
};

class CPhoneProgramDlg : public CDeviceLevelsDlg {
public:
    enum : int { IDC_HOURS = 1134 };
    CPhoneProgramDlg(wxWindow* parent, GPhoneLevels& levels);

protected:
    void LoadLevel(int l) override;
    void SaveLevel(int l) override;

private:
    GPhoneLevels& m_levels;
};
