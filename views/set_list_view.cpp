/*
 * Carries the behaviour shared by the report lists: columns, row icons, selection, label editing,
 * keys and sorting. Derived classes supply the rows through UpdateList and the order through
 * PrepareSort and CompareRows. User actions go to the document, whose hints come back through
 * OnSetUpdate. A refill runs BeginRefill, then AppendRow per row, then EndRefill, which restores
 * the scroll position. While m_bUpdating is set, selection events still update the document and
 * the icons but are not passed on to the panes, so an update does not start another.
 */
#include "views/set_list_view.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <cstring>

#include "foundation/frame/app_host.h"
#include "foundation/gui/resource_bitmap.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"
#include "foundation/gui/program_font.h"
#include "views/list_display.h"
#include "views/list_drag_drop.h"

namespace {

constexpr unsigned kRowIconsBitmap = 135;
constexpr int kRowIconSize = 13;
// Width fields are numbered from 60 and the settings array from 0, so field 67 is found at index
// 7.
constexpr int kFirstWidthField = 60;

}  // namespace

CSetListView::CSetListView(wxWindow* parent, ISetListDocument& doc, const Traits& traits,
                           std::vector<SetListColumn> columns, bool checkBoxes)
    : m_doc(doc),
      m_traits(traits),
      m_columns(std::move(columns)),
      m_imageList(kRowIconSize, kRowIconSize, true, 2) {
    Create(parent, wxID_ANY, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS);
    m_pHover = std::make_unique<CListHoverSelect>(*this);
    // The control's own font is kept before a program font replaces it, and ApplyDisplaySettings
    // hands it on later.
    m_font = GetFont();
    const Settings& settings = CurrentSettings();
    // The font has to be in place before the columns are inserted, because measured widths depend
    // on it.
    if (settings.bUseOwnFont) SetFont(FontFromLogFont(settings.logFont));

    if (checkBoxes) EnableCheckBoxes(true);
    // Cut into its images here: the image list's own cutting of a masked
    // strip reads past the bitmap's rows.
    const wxBitmap icons = LoadResourceBitmap(kRowIconsBitmap);
    const wxImage strip = icons.IsOk() ? icons.ConvertToImage() : wxImage();
    // A strip 26 pixels wide gives icons at x 0 and 13; a rest narrower than 13 is left out. If
    // the bitmap failed to load, the empty image has width 0 and no icon is added.
    for (int x = 0; x + kRowIconSize <= strip.GetWidth(); x += kRowIconSize) {
        wxImage icon = strip.GetSubImage(wxRect(x, 0, kRowIconSize, kRowIconSize));
        icon.SetMaskColour(255, 255, 255);  // white is transparent
        m_imageList.Add(wxBitmap(icon));
    }
    SetImageList(&m_imageList, wxIMAGE_LIST_SMALL);

    for (size_t c = 0; c < m_columns.size(); ++c)
        InsertColumn(static_cast<long>(c), wxString::FromUTF8(std::string(res::LoadString(m_columns[c].titleId))),
                     wxLIST_FORMAT_LEFT, StoredWidth(m_columns[c]));

    BindPrintCommands();
    Bind(wxEVT_LIST_ITEM_SELECTED, &CSetListView::OnItemSelected, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CSetListView::OnEndLabelEdit, this);
    Bind(wxEVT_LIST_COL_CLICK, &CSetListView::OnColumnClick, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CSetListView::OnListKeyDown, this);
    // Focus events do not travel up to parent windows, so this one is bound on the inner window
    // that takes the focus.
    GetMainWindow()->Bind(wxEVT_SET_FOCUS, &CSetListView::OnSetFocus, this);
    m_pDragDrop = std::make_unique<CListDragDrop>(*this, doc, traits.kind);
}

// The image list is a member and is destroyed before the base control, so the control must let go
// of it first.
CSetListView::~CSetListView() { SetImageList(nullptr, wxIMAGE_LIST_SMALL); }

int CSetListView::MeasuredWidth(int sampleLength) const {
    wxClientDC dc(const_cast<CSetListView*>(this));
    dc.SetFont(GetFont());
    // Twelve letters of 8 pixels with a margin of 5 give a width of 101.
    return dc.GetTextExtent(wxString('X', sampleLength)).x + m_traits.sampleMargin;
}

int CSetListView::StoredWidth(const SetListColumn& column) const {
    const int stored = CurrentSettings().anColumnWidth[column.settingsField - kFirstWidthField];
    // A negative entry means no width is stored and one is measured; a stored 0 is valid and
    // leaves the column closed.
    return stored >= 0 ? stored : MeasuredWidth(column.sampleLength);
}

void CSetListView::OnPaneClosing() {
    Settings* settings = GetAppSettings();
    if (!settings) return;
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (SavesColumnWidth(static_cast<int>(c)))
            settings->anColumnWidth[m_columns[c].settingsField - kFirstWidthField] =
                GetColumnWidth(static_cast<int>(c));
}

void CSetListView::OnSetUpdate(DWORD hint) {
    // Rebuilding selects the current row, which raises OnItemSelected; the flag stops that from
    // calling UpdatePanes in the middle of an update.
    m_bUpdating = true;
    UpdateList(hint);
    // The arrow follows the document's current object whatever changed it.
    UpdateRowIcons();
    if (hint == HINT_ALL || hint == HINT_DISPLAY) ApplyDisplaySettings();
    m_bUpdating = false;
}

void CSetListView::ApplyDisplaySettings() {
    const Settings& s = CurrentSettings();
    m_pHover->Configure(s);
    ApplyListDisplaySettings(*this, s, m_font);
    ApplyDisplayExtras(s);
    Refresh();
}

const Settings& CSetListView::CurrentSettings() { return AppSettingsOrDefaults(); }

// Returns the first row with this item data, or -1. Row numbers change with sorting and refills,
// so objects are found by their data.
long CSetListView::FindRow(DWORD data) const {
    for (long row = 0; row < GetItemCount(); ++row)
        if (GetItemData(row) == data) return row;
    return -1;
}

int CSetListView::GetRowIcon(long row) const {
    return static_cast<long>(GetItemData(row)) == CurrentObject() ? 1 : 0;
}

void CSetListView::UpdateRowIcons() {
    for (long row = 0; row < GetItemCount(); ++row) SetItemImage(row, GetRowIcon(row));
}

void CSetListView::BeginRefill() {
    m_scrollBefore = wxPoint(0, 0);
    // The position of row 0 records how far the list is scrolled; it must be read before the rows
    // are deleted.
    if (GetItemCount() > 0) GetItemPosition(0, m_scrollBefore);
    // The old row number means nothing after the deletion. Selecting the current row in AppendRow
    // sets it again through OnItemSelected.
    m_nSelItem = -1;
    DeleteAllItems();
}

long CSetListView::AppendRow(DWORD data, const wxString& text, bool current) {
    const long row = InsertItem(GetItemCount(), text, 0);
    SetItemData(row, data);
    if (current) SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    return row;
}

void CSetListView::EndRefill() {
    UpdateRowIcons();
    // If row 0 stood at y -40 before and stands at 0 now, the difference of 40 scrolls the list
    // down to where it was.
    wxPoint now(0, 0);
    if (GetItemCount() > 0) GetItemPosition(0, now);
    // About the same rows as before the rebuild.
    if (now != m_scrollBefore) ScrollList(now.x - m_scrollBefore.x, now.y - m_scrollBefore.y);
}

void CSetListView::OnItemSelected(wxListEvent& event) {
    const long row = event.GetIndex();
    // The document is told first, because the icons below are chosen by its current object.
    m_doc.SetSelection(m_traits.kind, static_cast<int>(GetItemData(row)));
    m_nSelItem = static_cast<int>(row);
    UpdateRowIcons();
    // A list that hears its own selection passes null instead of itself as the first argument.
    if (!m_bUpdating) m_doc.UpdatePanes(m_traits.hearsOwnSelection ? nullptr : this, m_traits.selectionHint);
}

void CSetListView::OnEndLabelEdit(wxListEvent& event) {
    // The control never writes the text itself: the document renames, and
    // its hint refills the list with what the document holds.
    event.Veto();
    if (event.IsEditCancelled()) return;
    // The object of the edited row, as it stands now (also after a sort).
    const int object = static_cast<int>(GetItemData(event.GetIndex()));
    // Object and name are copied out here, since the event no longer exists when the deferred call
    // runs.
    const std::string name = event.GetLabel().ToStdString(wxConvUTF8);
    // Not while the control still finishes its edit: the refill deletes
    // the rows.
    CallAfter([this, object, name] {
        // RenameSelected takes no key, so the edited object is made the selected one first, in
        // case the selection has moved meanwhile.
        m_doc.SetSelection(m_traits.kind, object);
        m_doc.RenameSelected(m_traits.kind, name);
    });
}

void CSetListView::OnListKeyDown(wxListEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_F2) {
        // The row number is checked against the count because it may be -1 or left over from a
        // longer list.
        if (m_nSelItem >= 0 && m_nSelItem < GetItemCount() && CanEditRow(m_nSelItem)) EditLabel(m_nSelItem);
        return;
    }
    if (EditsWithKeys() && key == WXK_DELETE) {
        const int current = CurrentObject();
        // Cleared first: a deletion answered No leaves nothing selected.
        if (current >= 1) {
            m_doc.SetSelection(m_traits.kind, -1);
            DeleteObject(static_cast<WORD>(current));
        }
    } else if (EditsWithKeys() && key == WXK_INSERT) {
        InsertObject();
    }
    event.Skip();
}

void CSetListView::OnSetFocus(wxFocusEvent& event) {
    event.Skip();
    const int mode = static_cast<int>(m_traits.kind);
    // Regaining focus in the list that is already active changes nothing, so the panes are spared
    // an update.
    if (m_doc.GetListMode() == mode) return;
    m_doc.SetListMode(mode);
    if (!m_bUpdating) m_doc.UpdatePanes(this, HINT_ACTIVELIST);
}

void CSetListView::OnColumnClick(wxListEvent& event) {
    if (event.GetColumn() < 0) return;
    SortByColumn(event.GetColumn());
}

int CSetListView::CompareNames(const std::string& a, const std::string& b) {
    // Compares by the rules of the current locale, so accented letters sort as the language
    // expects and not by their bytes.
    return wxStrcoll(wxString::FromUTF8(a), wxString::FromUTF8(b));
}

// The control passes the item data of two rows, not their numbers, and the list itself as the
// third value.
int wxCALLBACK CSetListView::CompareCallback(wxIntPtr a, wxIntPtr b, wxIntPtr list) {
    auto* self = reinterpret_cast<CSetListView*>(list);
    return self->CompareRows(static_cast<DWORD>(a), static_cast<DWORD>(b), self->m_nSortColumn);
}

void CSetListView::SortByColumn(int column) {
    wxBusyCursor wait;
    const int old = m_nSortColumn;
    const int c = column + 1;
    // Counting from one lets the first column carry a sign: repeated clicks on column 0 give 1,
    // -1, then 1 again.
    m_nSortColumn = old == c ? -c : c;
    // Must come before SortItems, since CompareRows looks its records up in what this call
    // collects.
    PrepareSort();
    SortItems(&CSetListView::CompareCallback, reinterpret_cast<wxIntPtr>(this));
    // The selected row has moved: it is read again, so that F2 and a rename
    // reach the object on the selected row.
    m_nSelItem = static_cast<int>(FindRow(static_cast<DWORD>(CurrentObject())));
    if (m_nSelItem >= 0) {
        // The row is selected again without telling the panes, because the current object is still
        // the same.
        m_bUpdating = true;
        SetItemState(m_nSelItem, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_bUpdating = false;
        EnsureVisible(m_nSelItem);
    }
    // Turns the signed value back into a zero-based column and a direction: -3 marks column 2 as
    // descending.
    if (m_traits.sortArrows) ShowSortIndicator(std::abs(m_nSortColumn) - 1, m_nSortColumn > 0);
}

