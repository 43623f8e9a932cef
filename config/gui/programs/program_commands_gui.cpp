/*
 * Connects the program commands to their dialogs: the command functions called here take a
 * callable, and this code supplies one that creates a dialog on the stack, runs it modally and
 * reports whether OK ended it. The document's class is found at run time; if it is neither
 * CGKavrelSetDoc nor CKavrelSetDoc, the run functions return false and show nothing.
 */
#include "config/gui/programs/program_commands_gui.h"

#include "config/g_kavrel_set_doc.h"
#include "config/gui/programs/browse_unit_programs_dlg.h"
#include "config/gui/programs/program_dialogs.h"
#include "config/kavrel_set_doc.h"
#include "config/program_commands.h"

namespace {

// The callable keeps parent as a bare pointer, so the window must still exist when it is called.
ProgramSettingsRunner SettingsDialog(wxWindow* parent) {
    return [parent](const std::string& name, int type, BYTE* data) {
        CProgramSettingsDlg dialog(parent);
        dialog.m_strName = name;
        dialog.m_nType = type;
        dialog.m_pData = data;
        return dialog.ShowModal() == wxID_OK;
    };
}

UnitProgramBrowser BrowserDialog(wxWindow* parent) {
    return [parent](UnitProgramSlots& slots, const MakeCommonProgram& makeCommon) {
        CBrowseUnitProgramsDlg dialog(parent, slots, makeCommon);
        return dialog.ShowModal() == wxID_OK;
    };
}

}  // namespace

bool CanRunProgramDefine(const CUnitSetDocBase& doc) { return CanDefineProgram(doc); }

bool RunProgramDefine(wxWindow* parent, CUnitSetDocBase& doc) {
    if (auto* g = dynamic_cast<CGKavrelSetDoc*>(&doc)) return DefineSelectedProgram(*g, SettingsDialog(parent));
    if (auto* older = dynamic_cast<CKavrelSetDoc*>(&doc)) return DefineSelectedProgram(*older, SettingsDialog(parent));
    return false;
}

bool CanRunUnitProgramBrowser(const CUnitSetDocBase& doc) { return CanBrowseUnitPrograms(doc); }

bool RunUnitProgramBrowser(wxWindow* parent, CUnitSetDocBase& doc) {
    if (auto* g = dynamic_cast<CGKavrelSetDoc*>(&doc)) return BrowseUnitPrograms(*g, BrowserDialog(parent));
    if (auto* older = dynamic_cast<CKavrelSetDoc*>(&doc)) return BrowseUnitPrograms(*older, BrowserDialog(parent));
    return false;
}
