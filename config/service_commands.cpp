// The "Servis" commands of the set documents and the texts of the status
// panes. A command never drives the link: it marks unit data or requests
// and wakes the link, which does the transfer.
#include <cstdio>
#include <mutex>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "res/string_table.h"
#include "units/unit_host.h"

namespace {

// Runs a service command in three steps: ask for confirmation, mark the units or queue the
// request, then wake the link. The base class holds this flow, and each document family supplies
// its own wrong-password count and its own way to reset consumption. The status pane texts are
// built from fields shared with the link under m_csUnits, copied or formatted while the lock is
// held. The archiving settings pass through field tables that serve both reading into the dialog
// and storing from it.
enum : UINT {
    IDS_WRITE_ALL_QUESTION = 58079,
    IDS_SYNC_TIME_QUESTION = 58113,
    IDS_RESET_QUESTION = 58114,
    IDS_WRONG_PASSWORD = 58138,
    IDS_COUNTS_PANE = 59154,
};

// More wrong passwords than this end the program.
constexpr int kWrongPasswordLimit = 3;
constexpr int kWrongPasswordExitCode = 1;

// An answer other than IDYES counts as a refusal. extraFlags lets a caller move the default
// button.
bool Confirmed(IDocHost& host, UINT text, UINT extraFlags = 0) {
    return host.MessageBox(text, IDS_DOC_COMM_CAPTION, MB_YESNO | MB_ICONQUESTION | extraFlags, kNoTimeout) == IDYES;
}

// One count per document family for the life of the process, so wrong answers given in different
// documents of a family add up. The reset command does not clear it after a right password.
int s_nWrongPasswordsG = 0;
int s_nWrongPasswords = 0;

}  // namespace

bool CUnitSetDocBase::CanChangeSettings() { return !units::IsNetClientMode(); }

void CUnitSetDocBase::OnServiceWriteAll() {
    if (Confirmed(*m_pHost, IDS_WRITE_ALL_QUESTION)) WriteAllConfirmed();
}

// The marks come first: a link woken before they are set could look, find nothing to write and go
// back to waiting.
void CUnitSetDocBase::WriteAllConfirmed() {
    MarkAllUnitsForWriting();
    WakeLink();
}

void CUnitSetDocBase::OnServiceSyncTime() {
    if (!Confirmed(*m_pHost, IDS_SYNC_TIME_QUESTION)) return;
    RequestTimeSyncAll();
    WakeLink();
}

void CUnitSetDocBase::OnServiceResetConsumption() {
    // No is the default button here, so a stray Enter does not lead on to the reset.
    if (!Confirmed(*m_pHost, IDS_RESET_QUESTION, MB_DEFBUTTON2)) return;
    // A cancelled password question ends the command: nothing is compared,
    // counted or reset.
    const IDocHost::PasswordAnswer answer = m_pHost->AskAdminPassword();
    if (answer == IDocHost::PasswordAnswer::Cancelled) return;
    if (answer == IDocHost::PasswordAnswer::Wrong) {
        int& wrong = WrongPasswordCount();
        // The count is raised before the test: with a limit of 3, the first three wrong answers
        // bring just the message and the fourth also requests the exit. The message follows in
        // both cases, so the code does not rely on RequestExit ending the program at once.
        if (++wrong > kWrongPasswordLimit) m_pHost->RequestExit(kWrongPasswordExitCode);
        m_pHost->MessageBox(IDS_WRONG_PASSWORD, IDS_DOC_COMM_CAPTION, MB_ICONHAND, kNoTimeout);
        return;
    }
    ResetConsumptionAll();
    WakeLink();
}

// Each part needs the one before it: value 1 is shown only with an address, value 2 only with
// value 1. Address 0x1A with values 0x2B and 5 gives the status text followed by ": 1A - 02B/5";
// with address 0 the status text stands alone.
std::string CUnitSetDocBase::OperationStatusText() {
    if (!m_bConnected) return std::string(res::LoadString(IDS_DOC_STATUS_DISCONNECTED));
    std::lock_guard lock(m_csUnits);
    std::string text(res::LoadString(m_nStatusId));
    char part[32];
    if (m_wStatusAddress != 0) {
        std::snprintf(part, sizeof part, ": %02X", m_wStatusAddress);
        text += part;
        if (m_wStatusValue1 != 0) {
            std::snprintf(part, sizeof part, " - %03X", m_wStatusValue1);
            text += part;
            if (m_wStatusValue2 != 0) {
                std::snprintf(part, sizeof part, "/%d", m_wStatusValue2);
                text += part;
            }
        }
    }
    return text;
}

// A net client shows the counts it already holds; otherwise they are recounted first, before
// m_csUnits is taken here. Both numbers are copied under one lock so that they belong to the same
// moment.
std::string CUnitSetDocBase::CountsText() {
    if (!units::IsNetClientMode()) UpdatePendingCounts();
    DWORD read = 0, write = 0;
    {
        std::lock_guard lock(m_csUnits);
        read = m_nPendingRead;
        write = m_nPendingWrite;
    }
    return res::FormatString(IDS_COUNTS_PANE, static_cast<int>(read), static_cast<int>(write));
}

// A single space, not an empty string, stands for no selection and for a selected key the list no
// longer has. The name is copied before the lock goes, since the record could be deleted
// afterwards.
std::string CUnitSetDocBase::SelectedGroupName() {
    std::lock_guard lock(m_csLists);
    const CGroupRecord* group = m_nSelGroup > 0 ? m_groups.Find(static_cast<WORD>(m_nSelGroup)) : nullptr;
    return group ? group->m_strName : std::string(" ");
}

std::string CUnitSetDocBase::SelectedProgramName() {
    std::lock_guard lock(m_csLists);
    const CProgram* program = m_nSelProgram > 0 ? m_programs.Find(static_cast<WORD>(m_nSelProgram)) : nullptr;
    return program ? program->m_strName : std::string(" ");
}

void CUnitSetDocBase::ToggleConsumption() {
    m_bShowConsumption = m_bShowConsumption ? FALSE : TRUE;
    UpdateAllViews(HINT_VIEWMODE);
}

namespace {

// The archiving fields of the dialog and their members, one table for both
// directions: exchange(dialog field, member).
template <typename F>
void ArchivingFields(ArchivingDialogValues& v, CUnitSetDocBase& doc, F&& exchange) {
    exchange(v.events, doc.m_bLogEvents);
    exchange(v.actual, doc.m_bArchActual);
    exchange(v.desired, doc.m_bArchDesired);
    exchange(v.consumption, doc.m_bArchConsumption);
    exchange(v.periodActual, doc.m_nPeriodActual);
    exchange(v.periodDesired, doc.m_nPeriodDesired);
    exchange(v.periodConsumption, doc.m_nPeriodConsumption);
}

// The settings that exist only in G documents, kept in a second table because the base document
// has no such members.
template <typename F>
void GArchivingFields(ArchivingDialogValues& v, CGKavrelSetDoc& doc, F&& exchange) {
    exchange(v.average, doc.m_bArchAverage);
    exchange(v.backfill, doc.m_bFillDesired);
    exchange(v.controlState, doc.m_bArchControl);
}

// The tables pass the dialog field first in both directions; these two differ only in the side
// they assign.
constexpr auto kToDialog = [](auto& field, const auto& member) { field = member; };
constexpr auto kFromDialog = [](const auto& field, auto& member) { member = field; };

}  // namespace

ArchivingDialogValues CUnitSetDocBase::GetArchivingValues() {
    ArchivingDialogValues values;
    ArchivingFields(values, *this, kToDialog);
    return values;
}

void CUnitSetDocBase::OnArchivingDialogOk(const ArchivingDialogValues& values) {
    // The table takes the values by non-const reference, so the const argument is copied first.
    ArchivingDialogValues v = values;
    ArchivingFields(v, *this, kFromDialog);
    SetModifiedFlag(true);
}

// ---- G family -----------------------------------------------------------------

bool CGKavrelSetDoc::CanSyncOrReset() const { return m_bConnected && !units::IsNetClientMode(); }

int& CGKavrelSetDoc::WrongPasswordCount() { return s_nWrongPasswordsG; }

ArchivingDialogValues CGKavrelSetDoc::GetArchivingValues() {
    ArchivingDialogValues values = CUnitSetDocBase::GetArchivingValues();
    GArchivingFields(values, *this, kToDialog);
    values.extended = TRUE;
    return values;
}

// The G members are stored before the base call, which ends with the modified flag, so all
// settings are in place when the document is marked.
void CGKavrelSetDoc::OnArchivingDialogOk(const ArchivingDialogValues& values) {
    ArchivingDialogValues v = values;
    GArchivingFields(v, *this, kFromDialog);
    CUnitSetDocBase::OnArchivingDialogOk(values);
}

// A net client has the host send the request, with the path to identify the set, and does not run
// WriteAllUnits itself.
void CGKavrelSetDoc::WriteAll() {
    if (units::IsNetClientMode()) {
        m_pHost->SendWriteAllRequest(GetPathName(), "GKavrelSet");
        return;
    }
    WriteAllUnits();
}

// m_csUnits is held over the whole walk, so the unit list cannot change between a reset and its
// log entry. List nodes without a record are passed over.
void CGKavrelSetDoc::ResetConsumptionAll() {
    std::lock_guard lock(m_csUnits);
    for (auto& node : m_units) {
        if (!node.record) continue;
        node.record->ResetConsumption();
        if (m_bLogEvents) {
            const WORD address = UnitAddress(*node.record);
            Sink().LogEvent(m_strName.c_str(), address, EVENT_CONSUMPTION_RESET, address);
        }
    }
}

// ---- older family ---------------------------------------------------------------

int& CKavrelSetDoc::WrongPasswordCount() { return s_nWrongPasswords; }

// Unlike the G family, the reset is left with each unit as a command request. The event is
// therefore logged when the reset is requested, not when the unit has carried it out.
void CKavrelSetDoc::ResetConsumptionAll() {
    std::lock_guard lock(m_csUnits);
    for (auto& node : m_units) {
        if (!node.record) continue;
        node.record->RequestCommand(UNITCMD_RESETCONSUMPTION);
        if (m_bLogEvents) {
            const WORD address = UnitAddress(*node.record);
            Sink().LogEvent(m_strName.c_str(), address, EVENT_CONSUMPTION_RESET, address);
        }
    }
}
