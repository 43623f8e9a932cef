// The dialogs of the archive window: display settings (177), export options
// (160, no Cancel), graph range (164) and the open-data dialog (170) that the
// archive, event and unit-set windows share. Each edits copies of the values
// its caller hands in; the caller reads them back after OK.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "archive/archive_window_values.h"
#include "platform/win_types.h"

class wxListCtrl;
class wxListEvent;

class CArchSettingsDlg : public wxDialog {
public:
    explicit CArchSettingsDlg(wxWindow* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    BOOL m_bAutoRange = FALSE;
    int m_nGraph1Kind = 0;
    BOOL m_bThickLines = FALSE;
    BOOL m_bSyncScroll = FALSE;
    int m_nGraph2Kind = 0;
    int m_nConsumptionMode = 0;
    BOOL m_bUnitNames = FALSE;
    int m_nWindow = 1440;
    WORD m_wDaysOfMonth = 31;
};

class CArchExportDlg : public wxDialog {
public:
    explicit CArchExportDlg(wxWindow* parent);
    // Runs the dialog; its values are read however it closes.
    void Run();

    BOOL m_bAllPoints = FALSE;
    int m_nStep = 5;  // minutes, 1 to 60
};

class CGraphRangeDlg : public wxDialog {
public:
    explicit CGraphRangeDlg(wxWindow* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    short m_nMax = 0;
    short m_nMin = 0;
    short m_nUpper = 100;
    short m_nLower = 0;
    short m_nScale = 1;

private:
    // Takes what is typed (when both edits hold numbers) and shows the
    // result again.
    void ApplyEdits();
    void ShowValues();
};

class COpenDataDlg : public wxDialog {
public:
    explicit COpenDataDlg(wxWindow* parent, int mode = 0);
    bool TransferDataToWindow() override;

    int m_nMode = 0;  // 0 archive files, 1 event files
    std::string m_strConfigName;
    WORD m_wYear = 0;  // the chosen month; 0 none
    WORD m_wMonth = 0;

    wxListCtrl* GetList() const { return m_pList; }

private:
    void OnItemChanged(wxListEvent& event);
    void OnDeleteMonthFile();

    wxListCtrl* m_pList = nullptr;
    std::vector<OpenDataRow> m_rows;
};
