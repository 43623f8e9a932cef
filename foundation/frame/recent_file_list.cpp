/*
 * Keeps the recent-file entries of one menu bar in step with the history. Adding, removing,
 * loading and showing another bar end in Refresh, which rebuilds the block of entries where the
 * first one stood. While no bar is set, the history still changes and no menu is touched.
 */
#include "foundation/frame/recent_file_list.h"

#include <wx/menu.h>

#include "foundation/frame/frame_ids.h"
#include "res/string_table.h"

namespace {

// The placeholder's text in the main menu (menu 128, File popup, item 6).
constexpr unsigned kIdsPlaceholder = 128006;

bool IsEntry(int wxId) { return wxId >= WxId(ID_FILE_MRU_FILE1) && wxId <= WxId(ID_FILE_MRU_FILE16); }

}  // namespace

// maxFiles must not exceed 16, since Refresh clears only the sixteen ids from ID_FILE_MRU_FILE1
// on.
CRecentFileList::CRecentFileList(size_t maxFiles) : wxFileHistory(maxFiles, wxID_FILE1) {}

CRecentFileList::~CRecentFileList() = default;

void CRecentFileList::ShowInMenuBar(wxMenuBar* bar) {
    m_pShown = bar;
    Refresh();
}

void CRecentFileList::ForgetMenuBar(wxMenuBar* bar) {
    if (m_pShown == bar) m_pShown = nullptr;
}

wxString CRecentFileList::EntryLabel(size_t i) const {
    wxString path = GetHistoryFile(i);
    // A single ampersand would be taken as a mnemonic mark: entry 0 with "a & b" becomes "&1 a &&
    // b".
    path.Replace("&", "&&");
    return wxString::Format("&%zu %s", i + 1, path);
}

void CRecentFileList::AddFileToHistory(const wxString& file) {
    wxFileHistory::AddFileToHistory(file);
    Refresh();
}

void CRecentFileList::RemoveFileFromHistory(size_t i) {
    wxFileHistory::RemoveFileFromHistory(i);
    Refresh();
}

void CRecentFileList::Load(const wxConfigBase& config) {
    wxFileHistory::Load(config);
    Refresh();
}

void CRecentFileList::Refresh() {
    if (!m_pShown) return;
    wxMenu* menu = nullptr;
    // The first id is the anchor, as placeholder or first entry; a bar without it stays unchanged.
    if (!m_pShown->FindItem(WxId(ID_FILE_MRU_FILE1), &menu) || !menu) return;
    // The entries (or the placeholder) stand together from the first one on.
    size_t position = 0;
    const wxMenuItemList& items = menu->GetMenuItems();
    for (auto node = items.GetFirst(); node; node = node->GetNext(), ++position)
        if (IsEntry(node->GetData()->GetId())) break;
    // Items are removed at or after position, so it stays valid for the inserts.
    for (int id = WxId(ID_FILE_MRU_FILE1); id <= WxId(ID_FILE_MRU_FILE16); ++id)
        while (menu->FindChildItem(id)) menu->Destroy(id);
    if (GetCount() == 0) {
        const std::string_view text = res::LoadString(kIdsPlaceholder);
        menu->Insert(position, WxId(ID_FILE_MRU_FILE1), wxString::FromUTF8(text.data(), text.size()));
        return;
    }
    for (size_t i = 0; i < GetCount(); ++i)
        menu->Insert(position + i, WxId(ID_FILE_MRU_FILE1) + static_cast<int>(i), EntryLabel(i));
}
