/*
 * Fills a list with one row per archive channel and lets the user choose which are drawn and in
 * what colour. Refill builds the rows from the core document, and each row carries its address and
 * channel as item data, so sorting never breaks the link to the core. A click is first matched to
 * a row, then handled after the control's own processing; it either hides the series or opens the
 * colour menu, whose command finds its row in m_nPendingRow. SetSeriesVisible changes the core and
 * the row's image, after which the user's choice is announced to the other panes.
 */
#include "archive/gui/arch_select_view.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/utils.h>

#include <cstring>

#include "archive/gui/arch_document.h"
#include "archive/gui/arch_graph_view.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/gui/program_font.h"
#include "foundation/settings/settings.h"
#include "foundation/gui/string_text.h"
#include "res/string_table.h"
#include "views/list_display.h"

namespace {

constexpr int kBoxWidth = 15;
constexpr int kSwatchWidth = 14;
constexpr int kImageHeight = 14;
// The settings' column widths start with the field of entry 60.
constexpr int kFirstWidthField = 60;
constexpr int kNameWidthField = 74;
constexpr int kPositionWidthField = 75;

// Item data holds the address in the high word and the channel, counted from 0, in the low word:
// 0x00030001 is address 3, channel 1, shown as 03-02.
WORD AddressOf(long data) { return static_cast<WORD>(static_cast<unsigned long>(data) >> 16); }
int PointOf(long data) { return static_cast<int>(data & 0xFFFF); }

// Image 0: the empty box; image c + 1: the checked box and the swatch of
// colour c.
wxImageList* MakeRowImages(wxWindow* list) {
    auto* images = new wxImageList(kBoxWidth + kSwatchWidth, kImageHeight, true);
    for (int i = 0; i <= kSeriesColorCount; ++i) {
        wxBitmap bitmap(kBoxWidth + kSwatchWidth, kImageHeight);
        {
            // The inner block ends the memory context before the mask is made, because a bitmap
            // must not be in use by a context at that time. The colour (1, 2, 3) marks the
            // transparent pixels, so nothing visible may be drawn in it.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(1, 2, 3)));
            dc.Clear();
            wxRendererNative::Get().DrawCheckBox(list, dc, wxRect(1, 1, kBoxWidth - 2, kImageHeight - 2),
                                                 i > 0 ? static_cast<int>(wxCONTROL_CHECKED) : 0);
            if (i > 0) {
                dc.SetPen(*wxBLACK_PEN);
                dc.SetBrush(wxBrush(SeriesColour(i - 1)));
                dc.DrawRectangle(kBoxWidth + 1, 1, kSwatchWidth - 2, kImageHeight - 2);
            }
        }
        bitmap.SetMask(new wxMask(bitmap, wxColour(1, 2, 3)));
        images->Add(bitmap);
    }
    return images;
}

}  // namespace

CArchSelectView::CArchSelectView(wxWindow* parent, CArchDocAdapter& doc)
    : CTTListView(parent, wxID_ANY, wxLC_REPORT | wxLC_SINGLE_SEL), m_doc(doc) {
    SetName("series");
    m_font = GetFont();
    // AssignImageList hands the list of images over to the control, which deletes it; SetImageList
    // would leave that to this class.
    AssignImageList(MakeRowImages(this), wxIMAGE_LIST_SMALL);
    const Settings& s = AppSettingsOrDefaults();
    // A stored width of -1 means that none was chosen yet, and the column is then sized from
    // sample text in the current font.
    const int nameWidth = s.anColumnWidth[kNameWidthField - kFirstWidthField];
    const int positionWidth = s.anColumnWidth[kPositionWidthField - kFirstWidthField];
    InsertColumn(0, LoadText(58034), wxLIST_FORMAT_LEFT,
                 nameWidth == -1 ? GetTextExtent("XXXXXXXXXXXXXXXXXXXX").x + 5 : nameWidth);
    InsertColumn(1, LoadText(58035), wxLIST_FORMAT_LEFT,
                 positionWidth == -1 ? GetTextExtent("XXXXXXXX").x + 5 : positionWidth);
    // The menu ids follow the colour index without gaps, which lets OnSeriesColor get the colour
    // by subtracting the first id.
    for (int i = 0; i < kSeriesColorCount; ++i)
        m_colorMenu.AppendRadioItem(WxId(ID_SERIES_COLOR_FIRST + i), LoadText(ID_SERIES_COLOR_FIRST + i));
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnSeriesColor(FromWxId(e.GetId())); },
         WxId(ID_SERIES_COLOR_FIRST), WxId(ID_SERIES_COLOR_LAST));
    wxWindow* rows = GetMainWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &CArchSelectView::OnLeftDown, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CArchSelectView::OnLeftDClick, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CArchSelectView::OnRightDown, this);
    rows->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        m_doc.Core().focusSeen = true;
        m_doc.Core().focusedPane = 0;
    });
    Bind(wxEVT_LIST_COL_CLICK, &CArchSelectView::OnColumnClick, this);
}

CArchSelectView::~CArchSelectView() { SaveColumnWidths(); }

// Does nothing without settings or before both columns exist. The dirty flag marks the settings as
// changed.
void CArchSelectView::SaveColumnWidths() {
    Settings* s = GetAppSettings();
    if (!s || GetColumnCount() < 2) return;
    s->anColumnWidth[kNameWidthField - kFirstWidthField] = GetColumnWidth(0);
    s->anColumnWidth[kPositionWidthField - kFirstWidthField] = GetColumnWidth(1);
    s->bConfigDirty = true;
}

// After a change of rooms the names must be fetched before Refill, which copies them into the
// rows.
void CArchSelectView::OnArchUpdate(DWORD hint, const CPosition*) {
    if (hint == HINT_ROOMS) m_doc.Core().FillItemNames();
    if (hint == HINT_ROOMS || hint == HINT_ALL) Refill();
    if (hint == HINT_ALL || hint == HINT_DISPLAY) ApplyDisplay();
}

void CArchSelectView::ApplyDisplay() {
    ApplyListDisplaySettings(*this, AppSettingsOrDefaults(), m_font);
    Refresh();
}

void CArchSelectView::Refill() {
    const long top = GetTopItem();
    Freeze();
    DeleteAllItems();
    const CArchDoc& doc = m_doc.Core();
    long row = 0;
    for (const auto& [address, item] : doc.Items()) {
        for (int c = 0; c < item.channelCount && c < ARCHIVE_VALUE_COUNT; ++c, ++row) {
            std::string name = item.pointNames[c];
            if (doc.Display().unitNames) name = item.unitName + " - " + name;
            const bool shown = item.visibleMask >> c & 1;
            // Image 0 is the empty box, so a shown series uses its colour index plus one.
            // IsSeriesChecked relies on this.
            InsertItem(row, wxString::FromUTF8(name), shown ? item.colors[c] + 1 : 0);
            SetItem(row, 1, wxString::Format("%02d-%02d", address, c + 1));
            SetItemData(row, static_cast<long>(DWORD{address} << 16 | static_cast<DWORD>(c)));
        }
    }
    // Sorting comes first, so that when no series is shown the row now at the top is the one
    // switched on, in colour 0.
    if (m_nSortState != 0) SortRows();
    if (doc.NoSeriesShown() && GetItemCount() > 0) SetSeriesVisible(0, true, 0);
    Thaw();
    // Brings back the old scroll position by showing the last row of the former page: with row 10
    // at the top and 20 rows per page that is row 29. A shorter list stops at its last row.
    if (top > 0 && top < GetItemCount()) EnsureVisible(std::min<long>(GetItemCount() - 1, top + GetCountPerPage() - 1));
}

void CArchSelectView::SetRowImage(long row, bool visible, int color) {
    SetItemImage(row, visible ? color + 1 : 0);
}

// The core decides first, and the image changes only if it accepts, which keeps the two in step. A
// colour outside the table becomes 0. The other panes are not told here; that is left to the
// caller.
void CArchSelectView::SetSeriesVisible(long row, bool visible, int color) {
    if (row < 0 || row >= GetItemCount()) return;
    const long data = GetItemData(row);
    if (color < 0 || color >= kSeriesColorCount) color = 0;
    if (!m_doc.Core().SetSeriesVisible(AddressOf(data), PointOf(data), visible, color)) return;
    SetRowImage(row, visible, color);
}

bool CArchSelectView::IsSeriesChecked(long row) const {
    wxListItem info;
    info.SetId(row);
    info.SetMask(wxLIST_MASK_IMAGE);
    return row >= 0 && row < GetItemCount() && GetItem(info) && info.GetImage() > 0;
}

// Gives -1 both for an unchecked row and for one whose item is no longer in the document.
int CArchSelectView::GetSeriesColor(long row) const {
    if (!IsSeriesChecked(row)) return -1;
    const long data = GetItemData(row);
    const CArchItem* item = m_doc.Core().FindItem(AddressOf(data));
    return item ? item->colors[PointOf(data)] : -1;
}

wxRect CArchSelectView::CheckBoxRect(long row) const {
    // The row's image stands at the left of its first column, where the
    // control's hit test finds it.
    wxRect bounds;
    if (!GetItemRect(row, bounds, wxLIST_RECT_BOUNDS)) return {};
    return {bounds.x + 1, bounds.y, kBoxWidth, kImageHeight};
}

// Hiding takes effect at once, while showing waits for a colour to be picked. The list passes
// itself as sender so that its own hint does not make it refill.
void CArchSelectView::ToggleRow(long row, const wxPoint& at) {
    if (IsSeriesChecked(row)) {
        SetSeriesVisible(row, false, 0);
        m_doc.UpdatePanes(HINT_ALL, static_cast<IArchPane*>(this));
    } else {
        OpenColorMenu(row, at, -1);
    }
}

void CArchSelectView::OpenColorMenu(long row, const wxPoint& at, int checkedColor) {
    // The menu command carries only a colour, so the row is kept here. PopupMenu has to deliver
    // the command before it returns, because the row is cleared right after it.
    m_nPendingRow = row;
    if (checkedColor >= 0) m_colorMenu.Check(WxId(ID_SERIES_COLOR_FIRST + checkedColor), true);
    PopupMenu(&m_colorMenu, GetMainWindow()->ClientToScreen(at) - ClientToScreen(wxPoint(0, 0)));
    // Escape leaves everything as it was.
    m_nPendingRow = -1;
}

void CArchSelectView::OnSeriesColor(int id) {
    const long row = m_nPendingRow;
    m_nPendingRow = -1;
    // A command without a pending row has no series to apply to and is dropped.
    if (row < 0) return;
    SetSeriesVisible(row, true, id - ID_SERIES_COLOR_FIRST);
    m_doc.UpdatePanes(HINT_ALL, static_cast<IArchPane*>(this));
}

void CArchSelectView::ToggleOnHit(wxMouseEvent& event, int where) {
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    event.Skip();
    if (row < 0 || !(flags & where)) return;
    const wxPoint at = event.GetPosition();
    // After the control's own handling of the click.
    CallAfter([this, row, at] { ToggleRow(row, at); });
}

void CArchSelectView::OnLeftDown(wxMouseEvent& event) { ToggleOnHit(event, wxLIST_HITTEST_ONITEMICON); }

// Double clicks count on the label alone; on the box the first press has already toggled the row,
// and a second toggle would undo it.
void CArchSelectView::OnLeftDClick(wxMouseEvent& event) { ToggleOnHit(event, wxLIST_HITTEST_ONITEMLABEL); }

void CArchSelectView::OnRightDown(wxMouseEvent& event) {
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    event.Skip();
    // Only a checked row has a colour to change. Unlike the left button, this opens the menu
    // without hiding the series, with its present colour marked.
    if (row < 0 || !IsSeriesChecked(row)) return;
    const wxPoint at = event.GetPosition();
    const int color = GetSeriesColor(row);
    CallAfter([this, row, at, color] { OpenColorMenu(row, at, color); });
}

void CArchSelectView::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    if (column < 0) return;
    // The state is the column number plus one, negative for descending order and 0 for unsorted.
    // Repeated clicks on column 1 give 2, -2, 2.
    m_nSortState = m_nSortState == column + 1 ? -(column + 1) : column + 1;
    wxBusyCursor wait;
    SortRows();
}

void CArchSelectView::SortRows() {
    struct Context {
        const CArchDoc* doc;
        int state;
    } context{&m_doc.Core(), m_nSortState};
    // The callback receives the rows' item data, not their indexes. The context may live on the
    // stack because the sort is finished when SortItems returns.
    SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) -> int {
            const auto* ctx = reinterpret_cast<const Context*>(data);
            int result = 0;
            if (ctx->state == 2 || ctx->state == -2) {
                // The packed keys sort by address first and then by channel. Comparing them
                // unsigned keeps addresses from 0x8000 up behind the lower ones where long has 32
                // bits.
                result = static_cast<unsigned long>(a) < static_cast<unsigned long>(b) ? -1 : a == b ? 0 : 1;
            } else {
                // A row whose unit went away sorts as an empty name.
                auto name = [ctx](wxIntPtr key) -> const char* {
                    const CArchItem* item = ctx->doc->FindItem(AddressOf(static_cast<long>(key)));
                    return item ? item->pointNames[PointOf(static_cast<long>(key))].c_str() : "";
                };
                result = std::strcoll(name(a), name(b));
            }
            return ctx->state < 0 ? -result : result;
        },
        reinterpret_cast<wxIntPtr>(&context));
    const int column = (m_nSortState < 0 ? -m_nSortState : m_nSortState) - 1;
    if (column >= 0 && column < GetColumnCount()) ShowSortIndicator(column, m_nSortState > 0);
}
