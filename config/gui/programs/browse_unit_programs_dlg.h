// CBrowseUnitProgramsDlg (dialog 139): the program slots of one unit shown
// one by one by number, each in the editor of its type; own and free slots
// are edited in place, and any shown slot can become a new common program.
#pragma once

#include <wx/dialog.h>

#include "config/program_commands.h"

class CProgramEditor;

class CBrowseUnitProgramsDlg : public wxDialog {
public:
    enum : int {
        IDC_LABEL = 1026,
        IDC_NUMBER = 1027,
        IDC_UNIT_NAME = 1028,
        IDC_SPIN = 1029,
        IDC_NEW_PROGRAM = 1108,
        IDC_FRAME = 1127,
    };
    CBrowseUnitProgramsDlg(wxWindow* parent, UnitProgramSlots& slots, MakeCommonProgram makeCommon);

    int ShowModal() override;
    void Prepare();
    // The slot number in the edit changed: the editor shows that slot.
    void OnProgramNumberChange();
    void OnNewProgram();
    int GetSlot() const { return m_nSlot; }
    CProgramEditor* GetEditor() const { return m_pEditor; }

private:
    bool TransferDataFromWindow() override;
    bool ReadSlotNumber();

    int m_nSlot = 1;
    UnitProgramSlots& m_slots;
    MakeCommonProgram m_makeCommon;
    CProgramEditor* m_pEditor = nullptr;
    bool m_bInitialised = false;
};
