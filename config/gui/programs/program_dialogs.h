// The small modal dialogs around programs: the program settings dialog
// (30727) that hosts the editor of a program's type over the caller's 24
// bytes, and the dialogs that ask for the type of a new program (161) and
// the device type of a group (30728).
#pragma once

#include <wx/dialog.h>

#include <string>

#include "platform/win_types.h"

class CProgramEditor;

// Places an editor in the host's frame 1127 (the editor's place) and fits
// the host around it.
void PlaceProgramEditor(wxWindow* host, CProgramEditor* editor);

class CProgramSettingsDlg : public wxDialog {
public:
    enum : int { IDC_NAME = 1001, IDC_FRAME = 1127 };
    explicit CProgramSettingsDlg(wxWindow* parent);

    // Set before ShowModal: the shown name, the type (4: no editor) and the
    // 24 bytes that the editor changes in place.
    std::string m_strName;
    int m_nType = 4;
    BYTE* m_pData = nullptr;

    int ShowModal() override;
    // Shows the name and creates the editor; false without bytes.
    bool Prepare();
    CProgramEditor* GetEditor() const { return m_pEditor; }

private:
    bool TransferDataFromWindow() override;

    CProgramEditor* m_pEditor = nullptr;
};

// A radio group from 1114 whose index the dialog returns.
class CRadioIndexDlg : public wxDialog {
public:
    int ShowModal() override;

protected:
    CRadioIndexDlg(wxWindow* parent, const char* layout, int* index, int count);

private:
    bool TransferDataFromWindow() override;
    int* m_pIndex;
    int m_nCount;
};

class CProgramTypeDlg : public CRadioIndexDlg {
public:
    enum : int { IDC_HOURS = 1114, IDC_PERIODS = 1022, IDC_BOILER = 1023, IDC_SWITCH = 1059 };
    explicit CProgramTypeDlg(wxWindow* parent) : CRadioIndexDlg(parent, "161", &m_nType, 4) {}
    int m_nType = 0;
};

// The program type a G program list prints, asked in the dialog; false when
// the user cancelled.
bool AskProgramTypeInDialog(wxWindow* parent, int* type);

class CDeviceTypeDlg : public CRadioIndexDlg {
public:
    explicit CDeviceTypeDlg(wxWindow* parent) : CRadioIndexDlg(parent, "30728", &m_nDeviceType, 3) {}
    // Set by the caller before ShowModal.
    int m_nDeviceType = -1;
};
