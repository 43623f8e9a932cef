// CUdalDocAdapter: the wxDocument of an event window. It owns the event
// document and carries out the window's document commands: the months
// before and after, the filter dialog, opening the month's archive and the
// configuration, the reload after the data-file list showed a new size, and
// the operation pane with the filters' state.
#pragma once

#include <wx/docview.h>

#include "archive/event_doc.h"

class wxUpdateUIEvent;

class CUdalDocAdapter : public wxDocument {
public:
    CUdalDocAdapter();

    CUdalDoc& Events() { return m_doc; }

    bool OnOpenDocument(const wxString& filename) override;
    bool OnNewDocument() override { return false; }
    bool IsModified() const override { return false; }

    // ID_FILE_RELOAD and WM_DOC_RELOAD.
    void Reload();
    // ID_MONTH_PREV (-1), ID_MONTH_NEXT (+1).
    void StepMonth(int delta);

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void UpdateViews();
    wxWindow* FrameWindow();

    CUdalDoc m_doc;
    // The next load is another month: the filters go off.
    bool m_bMonthChange = false;

    wxDECLARE_DYNAMIC_CLASS(CUdalDocAdapter);
};
