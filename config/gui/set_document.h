// The wxWidgets side of the unit-set documents: a wxDocument that owns the
// core document and serves as its host. Threads reach a document only
// through its id: a message for a document that has closed is dropped.
#pragma once

#include <wx/docview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/doc_host.h"
#include "config/unit_set_doc.h"
#include "views/set_pane.h"

class CGKavrelSetDoc;
class CKavrelSetDoc;

// What the application asks of its unit-set documents.
class CSetDocumentServices {
public:
    virtual ~CSetDocumentServices() = default;
    // Saves the document when its automatic save is due.
    virtual bool DoPendingAutoSave() = 0;
    // The configuration name (the title without folder and extension).
    virtual std::string ConfigurationName() const = 0;
    // The name of the unit with the bus address and its 28 room or device
    // names; false when the set has no such unit.
    virtual bool FindUnitName(WORD address, std::string* name, std::vector<std::string>* roomNames) = 0;
};

class CSetDocAdapter : public wxDocument, public IDocHost, public CSetDocumentServices, public ISetListDocument {
public:
    ~CSetDocAdapter() override;

    CUnitSetDocBase& Core() { return *m_pCore; }
    unsigned GetDocId() const { return m_nDocId; }
    // The open document of an id, or nullptr (user-interface thread).
    static CSetDocAdapter* FromId(unsigned id);

    // wxDocument
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& filename) override;
    bool OnSaveDocument(const wxString& filename) override;
    bool OnCloseDocument() override;
    bool DeleteContents() override;
    // A unit-set document is never saved by prompting: a modified set opened
    // from a file is saved automatically.
    bool OnSaveModified() override;
    bool IsModified() const override;
    void Modify(bool modified) override;
    // The title of the windows and, from it, the configuration name.
    void SetDocumentTitle(const wxString& title);
    // Asked before the window closes; false keeps it open.
    bool CanCloseFrame();

    // CSetDocumentServices
    bool DoPendingAutoSave() override;
    std::string ConfigurationName() const override;
    bool FindUnitName(WORD address, std::string* name, std::vector<std::string>* roomNames) override = 0;

    // ISetListDocument: what the panes read and change, through the core's
    // locked read functions and its edits.
    bool HasDeviceTypes() override;
    std::vector<SetGroupRow> ReadGroupRows() override;
    std::vector<SetProgramRow> ReadProgramRows() override;
    std::vector<SetRoomRow> ReadRoomRows() override;
    int CountRoomsInGroup(WORD key) override;
    int CountProgramUse(WORD key) override;
    std::array<std::string, 7> ReadWeekProgramNames(SetListKind kind, DWORD itemData) override;
    bool IsDragSource() override { return m_pCore->m_bDragSource != FALSE; }
    void SetDragSource(bool set) override { m_pCore->m_bDragSource = set ? TRUE : FALSE; }
    std::string GetDocumentTitle() override;
    int GetSelection(SetListKind kind) override;
    void SetSelection(SetListKind kind, int value) override;
    int GetListMode() override;
    void SetListMode(int mode) override;
    void RenameSelected(SetListKind kind, const std::string& name) override;
    void AddGroup() override;
    void DeleteGroup(WORD key) override;
    void AddProgram() override;
    void DeleteProgram(WORD key) override;
    void AddRoomToGroup(WORD key) override;
    void UpdatePanes(const ISetPane* sender, DWORD hint) override;
    std::optional<CProgram> ReadProgram(WORD key) override;
    bool ReadGroup(WORD key, std::string* name, WORD days[7]) override;
    std::optional<CProgram> ReadGroupDayProgram(WORD key, int day) override;
    int GetGroupDrawSelection() override;
    bool ShowsConsumption() override;
    std::string GetDocTitle() override;
    void SetClientCount(WORD count) override;
    void OnClientConnected(WORD client) override;
    void OnLinkDownMessage(DWORD wParam, DWORD linkHandle) override { OnLinkDown(wParam, linkHandle); }

    // IDocHost
    int MessageBox(UINT textId, UINT captionId, UINT flags, UINT timeoutMs, const std::string& text) override;
    void UpdateAllViews(DWORD hint) override;
    void UpdateOtherDocuments(DWORD hint) override;
    void PostDocChanged(WORD unitIndex) override;
    void ModifiedChanged(bool modified) override;
    void PostLinkDown(DWORD wParam, DWORD linkHandle) override;
    void PostToUserInterface(std::function<void()> task) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void RequestExit(int exitCode) override;
    PasswordAnswer AskAdminPassword() override;
    void SendWriteAllRequest(const std::string& path, const std::string& kindName) override;

protected:
    CSetDocAdapter();
    // The core document, and with it the window's commands.
    void SetCore(std::unique_ptr<CUnitSetDocBase> core);
    virtual void OnLinkDown(DWORD wParam, DWORD linkHandle) { (void)wParam, (void)linkHandle; }

private:
    wxWindow* FrameWindow() const;

    std::unique_ptr<CUnitSetDocBase> m_pCore;
    // The menu commands and status panes of the set window.
    std::shared_ptr<void> m_pCommands;
    unsigned m_nDocId;
    int m_nWaitCursors = 0;
    bool m_bClosed = false;
};

class CGSetDocAdapter : public CSetDocAdapter {
public:
    CGSetDocAdapter();
    CGKavrelSetDoc& Set();
    bool FindUnitName(WORD address, std::string* name, std::vector<std::string>* roomNames) override;
    bool ReadUnitStatus(int position, std::optional<UnitStatusSnapshot>* status) override;
    SetRoomDrawing ReadRoomDrawing(int selRoom) override;
    std::string GetRoomName(int selRoom) override;

protected:
    void OnLinkDown(DWORD wParam, DWORD linkHandle) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CGSetDocAdapter);
};

class CKSetDocAdapter : public CSetDocAdapter {
public:
    CKSetDocAdapter();
    CKavrelSetDoc& Set();
    bool FindUnitName(WORD address, std::string* name, std::vector<std::string>* roomNames) override;
    bool ReadUnitStatus(int position, std::optional<UnitStatusSnapshot>* status) override;
    SetRoomDrawing ReadRoomDrawing(int selRoom) override;
    std::string GetRoomName(int selRoom) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CKSetDocAdapter);
};

// The services of a document, or nullptr when it is not a unit-set document.
CSetDocumentServices* SetDocumentServices(wxDocument* document);
