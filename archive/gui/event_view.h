// The event window: CUdalChildFrm, the child frame holding the list, and
// CUdalDocView, the wxView that opens it, hands the document's hints to the
// list and carries out the list's commands (export, print). The template
// of the event documents brings the window's bars and menu.
#pragma once

#include <wx/docview.h>

#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"

class CUdalView;

using CUdalDocChildFrame = wxDocChildFrameAny<CMDIChildFrame, CMainFrame>;

class CUdalChildFrm : public CUdalDocChildFrame {
public:
    CUdalChildFrm(wxDocument* doc, wxView* view, CMainFrame* parent, const wxString& title)
        : CUdalDocChildFrame(doc, view, parent, wxID_ANY, title) {}
};

class CUdalDocView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;

    CUdalView* GetList() const { return m_pList; }
    CUdalChildFrm* GetEventFrame() const { return m_pFrame; }

    // ID_FILE_EXPORT: the rows in the list's order through the export-file
    // picker.
    void OnFileExport();
    // ID_FILE_PRINT: the printout through the print dialog.
    void OnFilePrint();

private:
    void OnCommand(wxCommandEvent& event);

    CUdalChildFrm* m_pFrame = nullptr;
    CUdalView* m_pList = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CUdalDocView);
};

class wxDocManager;
// The template of the event documents (131, kind "KavrelEvent"), with the
// event window's bars and menu.
void RegisterEventDocumentTemplate(wxDocManager& manager);
