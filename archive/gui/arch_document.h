// The wxWidgets side of the archive window: CArchDocAdapter, the wxDocument
// that owns the core CArchDoc and serves its commands (month navigation,
// reload, display settings, opening the month's events or the
// configuration, the status panes), and CArchFrameView, the view that opens
// the window's frame and hands the document's hints to its panes.
#pragma once

#include <wx/docview.h>

#include <memory>

#include "archive/arch_doc.h"

class CArchChildFrm;
class IArchPane;
class wxUpdateUIEvent;

class CArchDocAdapter : public wxDocument {
public:
    CArchDocAdapter();
    ~CArchDocAdapter() override;

    CArchDoc& Core() { return *m_pCore; }
    const CArchDoc& Core() const { return *m_pCore; }
    CArchChildFrm* GetFrame() const;

    // wxDocument
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& filename) override;
    bool OnCloseDocument() override;
    // The archive file is never written.
    bool OnSaveModified() override { return true; }
    bool IsModified() const override { return false; }

    // A view hint to the window's panes (all but the sender).
    void UpdatePanes(DWORD hint, const IArchPane* sender, const CPosition* position = nullptr);
    // HINT_SCROLLPOS to the other graph pane (to both without a sender).
    void SyncGraphViews(const void* sender, const CPosition* position);
    // Follows the data-file list: loads the month again when its listed
    // size differs from the loaded one.
    void Reload();

    // Commands.
    void OnMonth(int delta);
    void OnSettingsArchiveView();
    void OnFileOpenEvents();
    void OnFileOpenConfiguration();
    // The graph pane that had the focus last, on one page.
    void OnFilePrint();

private:
    void OnUpdateOperation(wxUpdateUIEvent& event);
    void OnUpdateCounts(wxUpdateUIEvent& event);
    void OnUpdateData(wxUpdateUIEvent& event);

    std::unique_ptr<CArchDoc> m_pCore;
    wxString m_strOperation;

    wxDECLARE_DYNAMIC_CLASS(CArchDocAdapter);
};

class CArchFrameView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    wxPrintout* OnCreatePrintout() override;
    CArchChildFrm* GetArchFrame() const { return m_pFrame; }

private:
    CArchChildFrm* m_pFrame = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CArchFrameView);
};

// The template "KavrelArchive" of the monthly archive files, with the bars
// of the archive window (toolbar 132).
void RegisterArchiveDocumentTemplate(wxDocManager& manager);
