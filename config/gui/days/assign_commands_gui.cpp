/*
 * Joins the day and week assignment commands to their dialogs. The assignment functions receive
 * each dialog as a callback bound to the parent window, and the casts choose the call for the
 * document's family; a document of neither family gives false.
 */
#include "config/gui/days/assign_commands_gui.h"

#include "config/day_assignment.h"
#include "config/g_kavrel_set_doc.h"
#include "config/gui/days/assign_dialogs.h"
#include "config/gui/programs/program_dialogs.h"
#include "config/kavrel_set_doc.h"

namespace {

// The mask goes in as the days already taken and comes back as the new ones. A closed dialog
// leaves 0, so the result of ShowModal is not needed.
AssignDaysRunner DaysDialog(wxWindow* parent) {
    return [parent](const std::string& program, WORD already) {
        CAssignDaysDlg dialog(parent);
        dialog.m_strProgram = program;
        dialog.m_nDayMask = already;
        dialog.ShowModal();
        return dialog.m_nDayMask;
    };
}

WeekAssignRunner WeekDialog(wxWindow* parent) {
    return [parent](WeekAssignment& week) {
        CWeekAssignDlg dialog(parent, week);
        return dialog.ShowModal() == wxID_OK;
    };
}

// The caller's type is written only after OK with a type of 0 or more.
GroupTypeRunner TypeDialog(wxWindow* parent) {
    return [parent](BYTE* type) {
        CDeviceTypeDlg dialog(parent);
        dialog.m_nDeviceType = 0;
        if (dialog.ShowModal() != wxID_OK || dialog.m_nDeviceType < 0) return false;
        *type = static_cast<BYTE>(dialog.m_nDeviceType);
        return true;
    };
}

}  // namespace

bool CanRunDayAssignment(const CUnitSetDocBase& doc, UINT id) {
    if (IsRoomAssignCommand(id)) return CanAssignToRoom(doc);
    if (IsGroupAssignCommand(id)) return CanAssignToGroup(doc);
    return false;
}

bool RunDayAssignment(wxWindow* parent, CUnitSetDocBase& doc, UINT id) {
    // An id that is not a room command is treated as a group command here.
    const bool room = IsRoomAssignCommand(id);
    if (auto* g = dynamic_cast<CGKavrelSetDoc*>(&doc))
        return room ? AssignRoomDays(*g, id, DaysDialog(parent)) : AssignGroupDays(*g, id, DaysDialog(parent));
    if (auto* older = dynamic_cast<CKavrelSetDoc*>(&doc))
        return room ? AssignRoomDays(*older, id, DaysDialog(parent)) : AssignGroupDays(*older, id, DaysDialog(parent));
    return false;
}

bool CanRunWeekAssignment(const CUnitSetDocBase& doc) { return CanAssignWeek(doc); }

bool RunWeekAssignment(wxWindow* parent, CUnitSetDocBase& doc) {
    // Only the G family passes the device-type question along.
    if (auto* g = dynamic_cast<CGKavrelSetDoc*>(&doc)) return AssignWeek(*g, WeekDialog(parent), TypeDialog(parent));
    if (auto* older = dynamic_cast<CKavrelSetDoc*>(&doc)) return AssignWeek(*older, WeekDialog(parent));
    return false;
}
