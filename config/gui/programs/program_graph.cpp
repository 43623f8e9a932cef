/*
 * Paints a program from bytes it does not own: SetProgram swaps the pointer and repaints, while
 * code that changes the bytes in place must call Refresh itself.
 */
#include "config/gui/programs/program_graph.h"

#include <wx/dcbuffer.h>

#include "units/gui/program_drawing.h"

CProgramGraph::CProgramGraph(wxWindow* parent, int id, int type, const BYTE* data)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), m_nType(type), m_pData(data) {
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CProgramGraph::OnPaint, this);
}

void CProgramGraph::SetProgram(int type, const BYTE* data) {
    m_nType = type;
    m_pData = data;
    Refresh();
}

void CProgramGraph::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    // Without bytes only the parent's background colour is shown.
    if (!m_pData) return;
    const wxSize size = GetClientSize();
    DrawGraphArea(dc, m_nType, m_pData, DrawRect{0, 0, size.x, size.y});
}
