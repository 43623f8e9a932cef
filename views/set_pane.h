// The panes of a set window and what they need of their document. The panes
// reach the document only through ISetListDocument, which the document's
// adapter implements on the user-interface thread with read functions that
// take the document's locks; they hold no unit data of their own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config/set_rows.h"
#include "foundation/gui/view_hint.h"
#include "platform/win_types.h"
#include "units/program.h"
#include "units/status_snapshot.h"
#include "units/unit_common.h"

class ISetPane;

// The selected room's unit as the drawing pane shows it: the week table's
// day values, Monday first (a program key, 0 unknown, -n the unit's own
// program in slot n), the program in force and whether the unit answers.
struct SetRoomDrawing {
    bool unitFound = false;
    bool notAnswering = false;
    WORD programInForce = 0xFFFF;  // the id its slot carries; 0xFFFF none
    int days[7] = {};
};

// The three lists of a set window, also the values of m_nListMode.
enum class SetListKind { Rooms = 0, Groups = 1, Programs = 2 };

class ISetListDocument {
public:
    virtual ~ISetListDocument() = default;

    virtual bool HasDeviceTypes() = 0;
    virtual std::vector<SetGroupRow> ReadGroupRows() = 0;
    virtual std::vector<SetProgramRow> ReadProgramRows() = 0;
    virtual std::vector<SetRoomRow> ReadRoomRows() = 0;
    virtual int CountRoomsInGroup(WORD key) = 0;
    virtual int CountProgramUse(WORD key) = 0;
    // The program names of a room or device (its item data) or of a group
    // (its key) from Monday to Sunday; seven empty names when there is none.
    virtual std::array<std::string, 7> ReadWeekProgramNames(SetListKind kind, DWORD itemData) = 0;
    // The title of the document's windows.
    virtual std::string GetDocumentTitle() = 0;

    // The current object of a list (m_nSelRoom, m_nSelGroup, m_nSelProgram).
    virtual int GetSelection(SetListKind kind) = 0;
    virtual void SetSelection(SetListKind kind, int value) = 0;
    virtual int GetListMode() = 0;
    virtual void SetListMode(int mode) = 0;

    // Edits, each through the document, which tells the views with a hint.
    virtual void RenameSelected(SetListKind kind, const std::string& name) = 0;
    virtual void AddGroup() = 0;
    virtual void DeleteGroup(WORD key) = 0;
    virtual void AddProgram() = 0;
    virtual void DeleteProgram(WORD key) = 0;
    virtual void AddRoomToGroup(WORD key) = 0;

    // What the drawing pane reads. A unit position beyond the list gives
    // false; a unit whose lock timed out gives true with no snapshot.
    virtual bool ReadUnitStatus(int position, std::optional<UnitStatusSnapshot>* status) = 0;
    virtual SetRoomDrawing ReadRoomDrawing(int selRoom) = 0;
    // The name of the room or device of a room selection ("" for none).
    virtual std::string GetRoomName(int selRoom) = 0;
    virtual std::optional<CProgram> ReadProgram(WORD key) = 0;
    // A group's name and its day programs, Monday first (0xFFFF none).
    virtual bool ReadGroup(WORD key, std::string* name, WORD days[7]) = 0;
    // The program of a group's day (Monday 0; a negative day is today).
    virtual std::optional<CProgram> ReadGroupDayProgram(WORD key, int day) = 0;
    // The unit selection of a group drawing while the group list is focused.
    virtual int GetGroupDrawSelection() = 0;
    virtual bool ShowsConsumption() = 0;
    virtual std::string GetDocTitle() = 0;

    // The application's messages that the drawing pane hands on.
    virtual void SetClientCount(WORD count) = 0;
    virtual void OnClientConnected(WORD client) = 0;
    virtual void OnLinkDownMessage(DWORD wParam, DWORD linkHandle) = 0;

    // Tells the panes of the document's windows with a hint; sender (or
    // nullptr) does not hear it.
    virtual void UpdatePanes(const ISetPane* sender, DWORD hint) = 0;

    // Set while a drag started in one of the document's lists is under
    // way: the lists take drops only from their own document.
    virtual bool IsDragSource() = 0;
    virtual void SetDragSource(bool set) = 0;
};

// A pane of a set window: it answers the document's view hints.
class ISetPane {
public:
    virtual ~ISetPane() = default;
    virtual void OnSetUpdate(DWORD hint) = 0;
    // The window closes: the pane keeps what the settings hold of it.
    virtual void OnPaneClosing() {}
};

// A view hint with the pane that sent it.
class CPaneHint : public CViewHint {
public:
    CPaneHint(unsigned hint, const ISetPane* sender) : CViewHint(hint), m_pSender(sender) {}
    const ISetPane* GetSender() const { return m_pSender; }
    static const ISetPane* SenderOf(const wxObject* hint) {
        const auto* h = dynamic_cast<const CPaneHint*>(hint);
        return h ? h->m_pSender : nullptr;
    }

private:
    const ISetPane* m_pSender;
};
