// CTTListView: the base of every report list of the program. It adds one
// thing to the list control: a tooltip on every cell of the report that
// shows the cell's full text, so that texts cut off by narrow columns can
// still be read. It holds no data; the derived lists fill the control, as
// ordinary or as virtual lists (the cell text is read through the control,
// which asks a virtual list's OnGetItemText).
#pragma once

#include <wx/listctrl.h>

class CTTListView : public wxListCtrl {
public:
    // A tooltip holds at most this many characters (its buffer of 80 with
    // the terminating zero).
    static constexpr size_t kMaxTipChars = 79;

    CTTListView() = default;
    CTTListView(wxWindow* parent, wxWindowID id, long style);
    bool Create(wxWindow* parent, wxWindowID id, long style);

    // The tool of a cell; 0 never names one. Columns beyond 255 share tools.
    static unsigned ToolId(int row, int column) {
        return (static_cast<unsigned>(row) << 8) + (static_cast<unsigned>(column) & 255u) + 1;
    }
    static int RowOfTool(unsigned id) { return static_cast<int>((id - 1) >> 8); }
    static int ColumnOfTool(unsigned id) { return static_cast<int>((id - 1) & 255u); }

    // The row of the report cell under pt (the control's client
    // coordinates), or -1; cell gets the cell's rectangle, clipped at the
    // client area's right edge, and column (when given) its column. A point
    // on the border of two columns belongs to the left one.
    int CellFromPoint(const wxPoint& pt, wxRect* cell, int* column) const;
    // The tool under pt, or -1 when there is no cell.
    int ToolHitTest(const wxPoint& pt) const;
    // The text a tool shows: its cell's text, cut to kMaxTipChars; empty
    // for tool 0.
    wxString ToolTipText(unsigned id) const;
    // The window of the rows below the header (the control itself where
    // the platform's list has no such window): mouse, focus and tips.
    wxWindow* GetMainWindow() const;
    // The tool whose tip is shown now, 0 none.
    unsigned GetShownTool() const { return m_nShownTool; }

private:
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void ShowTool(unsigned id);

    unsigned m_nShownTool = 0;
};
