/*
 * Sets up a scrolled pane in the system's window colour; both update calls end in LayOut, whose
 * base version counts the pass and requests a repaint.
 */
#include "views/set_drawing_pane.h"

#include <wx/settings.h>

CSetDrawingPane::CSetDrawingPane(wxWindow* parent, ISetListDocument& doc)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxBORDER_SUNKEN),
      m_doc(doc) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetScrollRate(1, 1);
}

void CSetDrawingPane::OnSetUpdate(DWORD) { LayOut(); }

void CSetDrawingPane::OnDocChanged(WORD) { LayOut(); }

void CSetDrawingPane::LayOut() {
    ++m_nLayouts;
    Refresh();
}
