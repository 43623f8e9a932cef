#include "views/tt_list_view.h"

#include <algorithm>

#include <wx/tooltip.h>

CTTListView::CTTListView(wxWindow* parent, wxWindowID id, long style) { Create(parent, id, style); }

bool CTTListView::Create(wxWindow* parent, wxWindowID id, long style) {
    if (!wxListCtrl::Create(parent, id, wxDefaultPosition, wxDefaultSize, style | wxBORDER_SUNKEN)) return false;
    // The rows live in the control's main window: that is where the mouse
    // moves and where the tip belongs.
    wxWindow* rows = GetMainWindow();
    rows->Bind(wxEVT_MOTION, &CTTListView::OnMouseMove, this);
    rows->Bind(wxEVT_LEAVE_WINDOW, &CTTListView::OnMouseLeave, this);
    return true;
}

wxWindow* CTTListView::GetMainWindow() const {
    // The generic control keeps it as a member of a type it does not
    // publish: found among the children by its address.
    const void* main = m_mainWin;
    for (wxWindow* child : GetChildren())
        if (static_cast<const void*>(child) == main) return child;
    return const_cast<CTTListView*>(this);
}

int CTTListView::CellFromPoint(const wxPoint& pt, wxRect* cell, int* column) const {
    if (!InReportView()) return -1;
    const int count = GetItemCount();
    const int top = std::max(0L, GetTopItem());
    // One more than a page: the last row may be partly visible.
    const int last = std::min(count - 1, top + GetCountPerPage());
    const int columns = GetColumnCount();
    const int clientRight = GetClientSize().x;
    for (int row = top; row <= last; ++row) {
        wxRect bounds;
        if (!GetItemRect(row, bounds, wxLIST_RECT_BOUNDS)) continue;
        if (pt.y < bounds.y || pt.y >= bounds.y + bounds.height) continue;
        int left = bounds.x;
        for (int c = 0; c < columns; ++c) {
            const int width = GetColumnWidth(c);
            if (pt.x >= left && pt.x <= left + width) {
                if (column) *column = c;
                if (cell) *cell = wxRect(left, bounds.y, std::min(left + width, clientRight) - left, bounds.height);
                return row;
            }
            left += width;
        }
    }
    return -1;
}

int CTTListView::ToolHitTest(const wxPoint& pt) const {
    int column = 0;
    const int row = CellFromPoint(pt, nullptr, &column);
    return row < 0 ? -1 : static_cast<int>(ToolId(row, column));
}

wxString CTTListView::ToolTipText(unsigned id) const {
    if (id == 0) return wxString();
    wxString text = GetItemText(RowOfTool(id), ColumnOfTool(id));
    if (text.length() > kMaxTipChars) text.Truncate(kMaxTipChars);
    return text;
}

void CTTListView::OnMouseMove(wxMouseEvent& event) {
    event.Skip();
    // The main window's points in the control's coordinates.
    const wxPoint pt = event.GetPosition() + GetMainWindow()->GetPosition();
    const int id = ToolHitTest(pt);
    ShowTool(id < 0 ? 0 : static_cast<unsigned>(id));
}

void CTTListView::OnMouseLeave(wxMouseEvent& event) {
    event.Skip();
    ShowTool(0);
}

void CTTListView::ShowTool(unsigned id) {
    if (id == m_nShownTool) return;
    m_nShownTool = id;
    // A new tool for each cell: the old tip ends and the new one starts.
    wxWindow* rows = GetMainWindow();
    if (id == 0)
        rows->UnsetToolTip();
    else
        rows->SetToolTip(ToolTipText(id));
}
