// CUdalView: the list of the event window, a virtual report list on the
// tooltip list base. It keeps only the places of its rows in the
// document's record block, in the order of its sort state; the control asks
// for the texts of the rows it shows, so a page costs the same however long
// the list is.
#pragma once

#include <wx/font.h>

#include <memory>
#include <vector>

#include "archive/event_doc.h"
#include "views/list_display.h"
#include "views/tt_list_view.h"

class CUdalView : public CTTListView {
public:
    CUdalView(wxWindow* parent, CUdalDoc& doc);

    // The document's hint: the rows again (HINT_ROOMS renames the sources
    // first; HINT_ALL and HINT_DISPLAY apply the display settings).
    void OnUpdate(unsigned hint);
    // Stores the four column widths into the settings.
    void StoreColumnWidths() const;

    int GetSortState() const { return m_nSortState; }
    const std::vector<DWORD>& Rows() const { return m_rows; }
    CUdalDoc& Doc() { return m_doc; }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    void ApplyDisplaySettings();
    void OnColumnClick(wxListEvent& event);

    CUdalDoc& m_doc;
    std::vector<DWORD> m_rows;
    int m_nSortState = kEventSortByTime;
    wxFont m_font;
    std::unique_ptr<CListHoverSelect> m_pHover;
};
