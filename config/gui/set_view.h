// The window of a unit set: a child window of the MDI area with the set's
// toolbar. Until the lists and the drawing pane exist it shows the set's
// name and the link's operation status.
#pragma once

#include <wx/docview.h>

#include "platform/win_types.h"

class wxStaticText;

class CSetView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;

    // WM_DOC_CHANGED: unit data of the unit at that position changed.
    void OnDocChanged(WORD unitIndex);
    int GetDocChangedCount() const { return m_nDocChanged; }
    wxString GetShownText() const;

private:
    void Refresh();

    wxStaticText* m_pText = nullptr;
    int m_nDocChanged = 0;

    wxDECLARE_DYNAMIC_CLASS(CSetView);
};

class wxDocManager;
// The templates of the two unit-set kinds, in their order (129 G family,
// 130 older family), each with the bars of its window.
void RegisterSetDocumentTemplates(wxDocManager& manager);
