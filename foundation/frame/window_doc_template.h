// CWindowDocTemplate: a document template that brings the bars of its kind
// of window. Creating it registers the bars, so a window library registers
// its template and its bars in one step; its views give their child frames
// the template's bars.
#pragma once

#include <wx/docview.h>

#include "foundation/frame/window_bars.h"

class CMDIChildFrame;

class CWindowDocTemplate : public wxDocTemplate {
public:
    CWindowDocTemplate(wxDocManager* manager, const wxString& description, const wxString& filter, const wxString& dir,
                       const wxString& ext, const wxString& docTypeName, const wxString& viewTypeName,
                       wxClassInfo* docClassInfo, wxClassInfo* viewClassInfo, CWindowBars bars);

    const CWindowBars& GetBars() const;

    // Gives a child frame of a document the bars of the document's template;
    // false when the document did not come from a window template.
    static bool ApplyBars(wxDocument* doc, CMDIChildFrame* frame);

private:
    UINT m_nToolBarId;
};
