/*
 * Shows the document's events in a virtual list, which stores no text and asks OnGetItemText for
 * each cell. m_rows maps list positions to what CellText needs; OnUpdate and OnColumnClick rebuild
 * it from the document in the current sort state, then set the item count and repaint. Column
 * widths come from the settings at construction and go back through StoreColumnWidths.
 */
#include "archive/gui/event_list_view.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include <cstdlib>

#include "foundation/frame/app_host.h"
#include "foundation/gui/view_hint.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"
#include "views/list_display.h"

namespace {

constexpr unsigned kColumnTitles[kEventColumnCount] = {58107, 58108, 58109, 58110};
// The width of a column never set: its sample measured, plus a margin.
const char* const kColumnSamples[kEventColumnCount] = {"XX.XX.XXXX", "XX:XX:XX", "XXXXXXXXXXXX",
                                                       "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"};
constexpr int kSampleMargin = 5;
// The settings entries of the widths: 70 to 73 of the fields counted from 60.
constexpr int kFirstWidthEntry = 70 - 60;

const Settings& CurrentSettings() {
    // Stands in when the application has no settings; it is static so that the returned reference
    // stays valid.
    static const Settings defaults;
    const Settings* settings = GetAppSettings();
    return settings ? *settings : defaults;
}

wxString Text(unsigned id) {
    // A string_view need not end in a null character, so its length is passed along.
    const std::string_view s = res::LoadString(id);
    return wxString::FromUTF8(s.data(), s.size());
}

}  // namespace

CUdalView::CUdalView(wxWindow* parent, CUdalDoc& doc)
    : CTTListView(parent, wxID_ANY, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL), m_doc(doc), m_font(GetFont()) {
    wxClientDC dc(this);
    // Set before measuring, so the samples are sized in the list's own font.
    dc.SetFont(GetFont());
    const Settings& s = CurrentSettings();
    for (int c = 0; c < kEventColumnCount; ++c) {
        const int stored = s.anColumnWidth[kFirstWidthEntry + c];
        // A negative entry means no stored width: a sample 60 pixels wide then gives 65. A stored
        // 0 is kept as 0.
        const int width = stored >= 0 ? stored : dc.GetTextExtent(kColumnSamples[c]).x + kSampleMargin;
        InsertColumn(c, Text(kColumnTitles[c]), wxLIST_FORMAT_LEFT, width);
    }
    ShowSortIndicator(kEventTime, true);
    Bind(wxEVT_LIST_COL_CLICK, &CUdalView::OnColumnClick, this);
    // ApplyDisplaySettings uses this without a test, so it must exist before the first OnUpdate.
    m_pHover = std::make_unique<CListHoverSelect>(*this);
}

wxString CUdalView::OnGetItemText(long item, long column) const {
    // Between the new m_rows and SetItemCount the list may still count more rows than there are;
    // those give empty text.
    if (item < 0 || static_cast<size_t>(item) >= m_rows.size()) return wxString();
    return wxString::FromUTF8(m_doc.CellText(m_rows[static_cast<size_t>(item)], static_cast<int>(column)));
}

void CUdalView::OnUpdate(unsigned hint) {
    wxBusyCursor wait;
    // The sources are renamed first, so the rows are built with the new names.
    if (hint == HINT_ROOMS) m_doc.NameSources();
    m_rows = m_doc.Rows(m_nSortState);
    SetItemCount(static_cast<long>(m_rows.size()));
    if (hint == HINT_ALL || hint == HINT_DISPLAY) ApplyDisplaySettings();
    Refresh();
}

void CUdalView::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    if (column < 0 || column >= kEventColumnCount) return;
    wxBusyCursor wait;
    m_nSortState = NextEventSortState(m_nSortState, column);
    m_rows = m_doc.Rows(m_nSortState);
    SetItemCount(static_cast<long>(m_rows.size()));
    // The state is the column plus one, with its sign as the direction: 3 is column 2 ascending,
    // -3 the same column descending. Counting from one lets column 0 have a sign as well.
    ShowSortIndicator(std::abs(m_nSortState) - 1, m_nSortState > 0);
    Refresh();
}

void CUdalView::ApplyDisplaySettings() {
    const Settings& s = CurrentSettings();
    m_pHover->Configure(s);
    ApplyListDisplaySettings(*this, s, m_font);
}

void CUdalView::StoreColumnWidths() const {
    Settings* settings = GetAppSettings();
    if (!settings) return;
    // These are the entries the constructor reads, so a view created later starts with these
    // widths.
    for (int c = 0; c < kEventColumnCount; ++c) settings->anColumnWidth[kFirstWidthEntry + c] = GetColumnWidth(c);
}
