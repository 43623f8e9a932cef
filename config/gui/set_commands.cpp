/*
 * Connects the menu commands and status panes of a unit-set window to its document. One command
 * object is made per document; it registers handlers on the adapter for menu events and for the
 * update events that enable, check or fill an item. A handler reaches the core document through
 * the adapter, asks the user in a dialog where a choice is needed, and then calls the core's edit.
 * The lambdas hold the command object by plain pointer, so it must stay alive as long as events
 * can arrive.
 */
#include "config/gui/set_commands.h"

#include <wx/statusbr.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "archive/data_files.h"
#include "archive/gui/arch_dialogs.h"
#include "archive/gui/arch_window_host.h"
#include "archive/monthly_file.h"
#include "config/g_kavrel_set_doc.h"
#include "config/gui/days/assign_commands_gui.h"
#include "config/gui/levels/level_commands.h"
#include "config/gui/programs/program_commands_gui.h"
#include "config/gui/dialogs/comm_settings_command.h"
#include "config/gui/programs/program_dialogs.h"
#include "config/gui/dialogs/unit_list_dlg.h"
#include "config/gui/set_command_ids.h"
#include "config/gui/set_document.h"
#include "config/kavrel_set_doc.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/settings/gui/archiving_dlg.h"
#include "foundation/settings/gui/rename_dlg.h"

namespace {

// Conversion stops at the first zero byte, and text that is not valid UTF-8 comes out empty.
wxString Utf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The main frame of a pane's update event (its status bar's parent).
CMainFrame* PaneFrame(wxUpdateUIEvent& event) {
    // Update events are also sent for menu items, whose event object is no status bar; the result
    // is then null and callers must test it.
    auto* bar = dynamic_cast<wxStatusBar*>(event.GetEventObject());
    return bar ? dynamic_cast<CMainFrame*>(bar->GetParent()) : nullptr;
}

class CSetCommands {
public:
    explicit CSetCommands(CSetDocAdapter& doc) : m_doc(doc) {}

    // Needs the core to be in place already, because the casts below look at its type while
    // binding. The choice is made once and is not repeated when a command runs.
    void Bind() {
        // CanChangeSettings is passed without an object, so it is a static function and its answer
        // does not depend on this set.
        Command(ID_SETTINGS_CONFIGURATION, [this] { OnSettingsConfiguration(); }, &CUnitSetDocBase::CanChangeSettings);
        Command(ID_SETTINGS_COMMUNICATION, [this] { RunCommunicationSettings(Owner(), m_doc); },
                &CUnitSetDocBase::CanChangeSettings);
        Command(ID_SETTINGS_ARCHIVING, [this] { OnSettingsArchiving(); }, &CUnitSetDocBase::CanChangeSettings);
        Command(ID_SERVICE_READ_ALL, [] {}, [] { return false; });
        Command(ID_SERVICE_WRITE_ALL, [this] { Core().OnServiceWriteAll(); }, [this] { return Core().CanWriteAll(); });
        Command(ID_SERVICE_SYNC_TIME, [this] { Core().OnServiceSyncTime(); },
                [this] { return Core().CanSyncOrReset(); });
        Command(ID_SERVICE_RESET_CONSUMPTION, [this] { Core().OnServiceResetConsumption(); },
                [this] { return Core().CanSyncOrReset(); });
        // These entries exist only for a CGKavrelSetDoc core. The lambdas keep the cast pointer,
        // so the adapter must not be given another core after binding.
        if (auto* g = dynamic_cast<CGKavrelSetDoc*>(&Core())) {
            Command(ID_SERVICE_CONNECT, [g] { g->OnServiceConnect(); }, [] { return true; });
            Check(ID_SERVICE_CONNECT, [g] { return g->IsConnectChecked(); });
        }
        // The path of a data file is built from the configuration name, so a set without a name
        // has nothing to open.
        Command(ID_FILE_OPEN_ARCHIVE, [this] { OpenMonthlyFile(CDataFileLists::kArchive); },
                [this] { return !Core().m_strName.empty(); });
        Command(ID_FILE_OPEN_EVENTS, [this] { OpenMonthlyFile(CDataFileLists::kEvent); },
                [this] { return !Core().m_strName.empty(); });

        Command(ID_PROGRAM_DEFINE, [this] { RunProgramDefine(Owner(), Core()); },
                [this] { return CanRunProgramDefine(Core()); });
        Command(ID_PROGRAM_BROWSE_UNIT, [this] { RunUnitProgramBrowser(Owner(), Core()); },
                [this] { return CanRunUnitProgramBrowser(Core()); });
        Command(ID_PROGRAM_OVERLAY, [this] {
            // The selection packs two numbers: the unit's list position in the upper 16 bits and
            // the room in the lower 16. For example 0x00020005 is unit position 2, room 5. A
            // negative value means no room, which the enabling test below checks.
            const int sel = Core().m_nSelRoom;
            RunOverlayLevels(Owner(), Core(), sel >> 16, sel & 0xFFFF);
        }, [this] { return Core().m_nSelRoom >= 0; });
        Command(ID_PROGRAM_OVERLAY_GLOBAL, [this] { RunGlobalOverlayLevels(Owner(), Core()); }, [] { return true; });
        if (auto* g = dynamic_cast<CGKavrelSetDoc*>(&Core())) {
            Command(ID_PROGRAM_EXCHANGE, [this, g] { RunExchangeLevels(Owner(), *g, g->m_nSelRoom >> 16); },
                    [g] { return g->m_nSelRoom >= 0; });
            Command(ID_PROGRAM_PHONE, [this, g] { RunTelephoneLevels(Owner(), *g, g->m_nSelRoom >> 16); },
                    [g] { return g->m_nSelRoom >= 0; });
            Command(ID_PROGRAM_EXCHANGE_GLOBAL, [this, g] { RunGlobalExchangeLevels(Owner(), *g); }, [] { return true; });
        }

        // The day commands of rooms and groups, and the week assignment.
        std::vector<int> dayCommands;
        // Each id is captured by value and handed on, so one handler body serves all 22 commands:
        // the twenty from 32786 to 32805 and the two added after them.
        for (int id = 32786; id <= 32805; ++id) dayCommands.push_back(id);
        dayCommands.push_back(32862);
        dayCommands.push_back(32863);
        for (int id : dayCommands)
            Command(id, [this, id] { RunDayAssignment(Owner(), Core(), static_cast<UINT>(id)); },
                    [this, id] { return CanRunDayAssignment(Core(), static_cast<UINT>(id)); });
        Command(ID_PROGRAM_WEEK_ASSIGNMENT, [this] { RunWeekAssignment(Owner(), Core()); },
                [this] { return CanRunWeekAssignment(Core()); });

        // The four rename items stay enabled; their handlers return at once when nothing suitable
        // is selected.
        Command(ID_ROOM_RENAME, [this] { OnRoomRename(); }, [] { return true; });
        Command(ID_ROOM_UNIT_RENAME, [this] { OnRoomUnitRename(); }, [] { return true; });
        Command(ID_GROUP_RENAME, [this] { OnGroupRename(); }, [] { return true; });
        Command(ID_PROGRAM_RENAME, [this] { OnProgramRename(); }, [] { return true; });
        Command(ID_EDIT_INSERT_GROUP, [this] { Core().AddGroup(); }, [] { return true; });
        Command(ID_EDIT_INSERT_PROGRAM, [this] { OnEditInsertProgram(); }, [] { return true; });
        Command(ID_EDIT_DELETE_GROUP, [this] { OnEditDeleteGroup(); }, [this] { return Core().m_nSelGroup >= 1; });
        Command(ID_EDIT_DELETE_PROGRAM, [this] { OnEditDeleteProgram(); },
                [this] { return Core().m_nSelProgram >= 1; });
        // Both ids run the same toggle. The two check marks are opposite readings of one flag, so
        // exactly one of them is set at a time.
        for (int id : {ID_VIEW_TEMPERATURES, ID_VIEW_CONSUMPTION})
            Command(id, [this] { Core().ToggleConsumption(); }, [] { return true; });
        Check(ID_VIEW_TEMPERATURES, [this] { return !Core().m_bShowConsumption; });
        Check(ID_VIEW_CONSUMPTION, [this] { return Core().m_bShowConsumption != 0; });

        // The last argument of ShowSelectionPane is the list mode the pane belongs to: 0 for
        // rooms, 1 for groups, 2 for programs. A room with an empty name shows a single space.
        Pane(ID_INDICATOR_ROOM, [this](wxUpdateUIEvent& e) {
            const std::string name = Core().GetRoomName(Core().m_nSelRoom);
            ShowSelectionPane(e, name.empty() ? " " : name, Core().m_nSelRoom >= 0, 0);
        });
        Pane(ID_INDICATOR_GROUP, [this](wxUpdateUIEvent& e) {
            ShowSelectionPane(e, Core().SelectedGroupName(), Core().m_nSelGroup > 0, 1);
        });
        Pane(ID_INDICATOR_PROGRAM, [this](wxUpdateUIEvent& e) {
            ShowSelectionPane(e, Core().SelectedProgramName(), Core().m_nSelProgram > 0, 2);
        });
        Pane(ID_INDICATOR_OPERATION, [this](wxUpdateUIEvent& e) {
            const wxString text = Utf8(Core().OperationStatusText());
            CMainFrame* frame = PaneFrame(e);
            // Fitting the text needs the main frame, so without one the pane falls back to plain
            // text, as it does for the other kind of set.
            if (dynamic_cast<CGKavrelSetDoc*>(&Core()) && frame) {
                frame->SetPaneTextFitted(e, text);
            } else {
                e.SetText(text);
                e.Enable(true);
            }
        });
        Pane(ID_INDICATOR_COUNTS, [this](wxUpdateUIEvent& e) {
            e.SetText(Utf8(Core().CountsText()));
            e.Enable(true);
        });
    }

private:
    CUnitSetDocBase& Core() { return m_doc.Core(); }

    // The set's monthly archive or event file of a month chosen in the
    // open-data dialog, opened as its kind.
    void OpenMonthlyFile(int kind) {
        // Copied before the dialog runs, so the dialog and the path built afterwards use the same
        // name.
        const std::string name = Core().m_strName;
        if (name.empty()) return;
        COpenDataDlg dialog(Owner(), kind);
        dialog.m_strConfigName = name;
        // A year of 0 counts as no month chosen, even after OK.
        if (dialog.ShowModal() != wxID_OK || dialog.m_wYear == 0) return;
        IArchWindowHost* host = GetArchWindowHost();
        if (!host) return;
        // Extension and document type must change together, so both hang on this one flag. A kind
        // other than kArchive is opened as an event file.
        const bool archive = kind == CDataFileLists::kArchive;
        host->OpenDocumentOfType(DataFolderFilePath(name, dialog.m_wYear, dialog.m_wMonth, archive ? "kaf" : "kef"),
                                 archive ? "KavrelArchive" : "KavrelEvent", {}, false);
    }
    // Dialogs are owned by the set's own window; without a view or frame the application's top
    // window takes its place.
    wxWindow* Owner() {
        wxView* view = m_doc.GetFirstView();
        wxWindow* frame = view ? view->GetFrame() : nullptr;
        return frame ? frame : wxTheApp->GetTopWindow();
    }

    // Binds the action and its update handler under the same id. The enabling test runs again at
    // each update event, so it should be quick and change nothing.
    void Command(int id, std::function<void()> run, std::function<bool()> enabled) {
        m_doc.Bind(wxEVT_MENU, [run](wxCommandEvent&) { run(); }, WxId(id));
        m_doc.Bind(wxEVT_UPDATE_UI, [this, id, enabled](wxUpdateUIEvent& e) {
            e.Enable(enabled());
            // The table is searched when the event arrives, not when binding, so Check may be
            // called after Command. Items without an entry get no check call.
            if (auto check = m_checks.find(id); check != m_checks.end()) e.Check(check->second());
        }, WxId(id));
    }
    // A second call for the same id replaces the first test.
    void Check(int id, std::function<bool()> checked) { m_checks[id] = std::move(checked); }
    void Pane(int id, std::function<void(wxUpdateUIEvent&)> update) {
        m_doc.Bind(wxEVT_UPDATE_UI, [update](wxUpdateUIEvent& e) { update(e); }, WxId(id));
    }

    // The pane of the focused list stands popped out.
    void ShowSelectionPane(wxUpdateUIEvent& e, const std::string& text, bool enabled, int listMode) {
        e.SetText(Utf8(text));
        e.Enable(enabled);
        // The event carries the wx id, so it is turned back into the program's own numbering
        // first. With list mode 1, for example, the group pane pops out and the room and program
        // panes go back in.
        if (CMainFrame* frame = PaneFrame(e)) frame->SetPanePopOut(FromWxId(e.GetId()), Core().m_nListMode == listMode);
    }

    void OnSettingsConfiguration() {
        // The dialog takes both pointers; the one whose cast fails is null and so tells which kind
        // of set is edited.
        auto* g = dynamic_cast<CGKavrelSetDoc*>(&Core());
        auto* older = dynamic_cast<CKavrelSetDoc*>(&Core());
        // Opens a bracket that EndUnitListEdit must close on each path, so no return may be put
        // between the two.
        Core().BeginUnitListEdit();
        bool changed = false;
        {
            CUnitListDlg dialog(wxTheApp->GetTopWindow(), g, older);
            dialog.ShowModal();
            // Taken from the dialog itself and not from its closing button, so changes count
            // however it was closed. The inner block destroys the dialog before the edit is ended.
            changed = dialog.WasChanged();
        }
        Core().EndUnitListEdit(changed);
    }

    void OnSettingsArchiving() {
        CArchivingDlg dialog(Owner(), Core().GetArchivingValues());
        // Anything but OK leaves the core's archiving values as they were.
        if (dialog.ShowModal() == wxID_OK) Core().OnArchivingDialogOk(dialog.Values());
    }

    // The rename dialog on a name; true with the new name after OK.
    bool AskName(const std::string& name, std::string* newName) {
        CRenameDlg dialog(Owner(), name, name);
        // The output is written only after OK, so on cancel the caller's string keeps its content.
        if (dialog.ShowModal() != wxID_OK) return false;
        *newName = dialog.GetNewName();
        return true;
    }

    void OnRoomRename() {
        // Room selections start at 0, since unit position 0 with room 0 packs to 0. Group and
        // program keys start at 1, hence the different tests in the handlers below.
        if (Core().m_nSelRoom < 0) return;
        std::string name;
        if (AskName(Core().GetRoomName(Core().m_nSelRoom), &name)) Core().SetRoomName(name);
    }
    void OnRoomUnitRename() {
        std::string name;
        if (!Core().GetSelectedUnitName(&name)) return;
        // The same string is input and output here. That works because AskName writes it only
        // after the dialog has finished with the old name.
        if (AskName(name, &name)) Core().SetSelectedUnitName(name);
    }
    void OnGroupRename() {
        if (Core().m_nSelGroup < 1) return;
        std::string name;
        if (AskName(Core().SelectedGroupName(), &name)) Core().SetGroupName(name);
    }
    void OnProgramRename() {
        if (Core().m_nSelProgram < 1) return;
        std::string name;
        if (AskName(Core().SelectedProgramName(), &name)) Core().SetProgramName(name);
    }

    void OnEditInsertProgram() {
        // Only a CGKavrelSetDoc set asks for the type, and cancelling there adds nothing. Other
        // sets get an hourly program straight away.
        int type = PROGTYPE_HOURS;
        if (dynamic_cast<CGKavrelSetDoc*>(&Core())) {
            CProgramTypeDlg dialog(Owner());
            if (dialog.ShowModal() != wxID_OK) return;
            type = dialog.m_nType;
        }
        Core().AddProgram(type, nullptr, nullptr);
    }
    void OnEditDeleteGroup() {
        const int key = Core().m_nSelGroup;
        if (key < 1) return;
        // The selection goes before the question: after No the group stays
        // listed but is no longer the document's current group.
        Core().m_nSelGroup = -1;
        Core().DeleteGroup(static_cast<WORD>(key));
    }
    void OnEditDeleteProgram() {
        // The key is kept in a local because the selection is already -1 when DeleteProgram runs,
        // the same order as for groups.
        const int key = Core().m_nSelProgram;
        if (key < 1) return;
        Core().m_nSelProgram = -1;
        Core().DeleteProgram(static_cast<WORD>(key));
    }

    CSetDocAdapter& m_doc;
    // Keyed by the program's own command ids, not by the converted wx ids the events are bound
    // with.
    std::map<int, std::function<bool()>> m_checks;
};

}  // namespace

// The void pointer hides the class from callers but still destroys it properly, because the shared
// pointer remembers the real type. Dropping the result early would leave the bound lambdas with a
// dangling pointer.
std::shared_ptr<void> BindSetCommands(CSetDocAdapter& document) {
    auto commands = std::make_shared<CSetCommands>(document);
    commands->Bind();
    return commands;
}
