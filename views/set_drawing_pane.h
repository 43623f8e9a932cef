// CSetDrawingPane: the right-hand pane of a set window, a scrolled window
// that will draw the selected unit, group or program. Until the unit
// drawings are plugged in it paints its background only; the frames, their
// layout and the document's messages already reach it here.
#pragma once

#include <wx/scrolwin.h>

#include "views/set_pane.h"

class CSetDrawingPane : public wxScrolledWindow, public ISetPane {
public:
    CSetDrawingPane(wxWindow* parent, ISetListDocument& doc);

    // Every view hint lays the content out again.
    void OnSetUpdate(DWORD hint) override;
    // WM_DOC_CHANGED: unit data of the unit at that position changed.
    virtual void OnDocChanged(WORD unitIndex);

    int GetLayoutCount() const { return m_nLayouts; }

protected:
    ISetListDocument& Doc() { return m_doc; }
    // The drawing's layout pass: measures the content and sets the scroll
    // sizes. The unit drawings override it with their own.
    virtual void LayOut();

private:
    ISetListDocument& m_doc;
    int m_nLayouts = 0;
};
