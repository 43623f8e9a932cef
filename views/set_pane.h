// The panes of a set window and what they need of their document. The panes
// reach the document only through ISetListDocument, which the document's
// adapter implements on the user-interface thread with read functions that
// take the document's locks; they hold no unit data of their own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "config/set_rows.h"
#include "foundation/gui/view_hint.h"
#include "platform/win_types.h"
#include "units/unit_common.h"

class ISetPane;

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

    // Tells the panes of the document's windows with a hint; sender (or
    // nullptr) does not hear it.
    virtual void UpdatePanes(const ISetPane* sender, DWORD hint) = 0;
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
