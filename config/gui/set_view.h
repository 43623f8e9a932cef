// The view of a unit set: it opens the set's child frame of its family
// with the set's toolbar and hands the document's hints and messages to the
// frame's panes.
#pragma once

#include <wx/docview.h>

#include "platform/win_types.h"

class CSetChildFrameBase;

class CSetView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;

    // WM_DOC_CHANGED: unit data of the unit at that position changed.
    void OnDocChanged(WORD unitIndex);
    int GetDocChangedCount() const { return m_nDocChanged; }
    CSetChildFrameBase* GetSetFrame() const { return m_pFrame; }

protected:
    // Commands go to the active list first (the one last focused), as to
    // the active view of the window, then to the document.
    bool TryBefore(wxEvent& event) override;

private:
    CSetChildFrameBase* m_pFrame = nullptr;
    int m_nDocChanged = 0;

    wxDECLARE_DYNAMIC_CLASS(CSetView);
};

class wxDocManager;
// The templates of the two unit-set kinds, in their order (129 G family,
// 130 older family), each with the bars of its window.
void RegisterSetDocumentTemplates(wxDocManager& manager);
