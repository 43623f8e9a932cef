// CRecentFileList: the recent-file list of the document manager, shown in
// the File menu of whichever menu bar the main frame shows (its own or a
// child window's): in place of the item ID_FILE_MRU_FILE1 "Poslední
// nastavení", which stands greyed while the list is empty. wxWidgets would
// append the entries at the end of the menu; here they keep the place the
// menu gives them.
#pragma once

#include <wx/filehistory.h>

class wxMenuBar;

class CRecentFileList : public wxFileHistory {
public:
    explicit CRecentFileList(size_t maxFiles);
    ~CRecentFileList() override;

    // The list appears in this menu bar from now on (nullptr: in none).
    void ShowInMenuBar(wxMenuBar* bar);
    // The menu bar goes: the list no longer touches it.
    void ForgetMenuBar(wxMenuBar* bar);
    wxMenuBar* GetShownMenuBar() const { return m_pShown; }

    // The menu label of entry i: "&1 path".
    wxString EntryLabel(size_t i) const;

    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t i) override;
    void Load(const wxConfigBase& config) override;
    // The list places its entries itself; wx's own menu handling stays out.
    void UseMenu(wxMenu*) override {}
    void RemoveMenu(wxMenu*) override {}
    void AddFilesToMenu() override { Refresh(); }
    void AddFilesToMenu(wxMenu*) override { Refresh(); }

private:
    void Refresh();

    wxMenuBar* m_pShown = nullptr;
};
