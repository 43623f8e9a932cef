// CFilterDlg: the event window's filters (layout 211). It edits a copy of
// the document's filter and of the sources' visible flags; the caller takes
// them back after OK.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "archive/event_doc.h"

class CFilterDlg : public wxDialog {
public:
    enum {
        IDC_TIME_ON = 1082,
        IDC_START_DAY = 1083,
        IDC_END_DAY = 1084,
        IDC_END_HOUR = 1085,
        IDC_END_MINUTE = 1086,
        IDC_START_HOUR = 1087,
        IDC_START_MINUTE = 1088,
        IDC_SOURCE_ON = 1089,
        IDC_SOURCES = 1090,
    };

    // names and visible: one entry per source, in the document's order.
    CFilterDlg(wxWindow* parent, const EventFilter& filter, std::vector<std::string> names,
               std::vector<bool> visible);

    const EventFilter& Filter() const { return m_filter; }
    const std::vector<bool>& Visible() const { return m_visible; }

private:
    void ShowValues();
    void EnableControls();
    void OnOK(wxCommandEvent& event);

    EventFilter m_filter;
    std::vector<std::string> m_names;
    std::vector<bool> m_visible;
};

// ID_FILTER: the dialog over the document's filter and sources; after OK
// the values are taken back. True after OK.
bool RunEventFilterDialog(wxWindow* parent, CUdalDoc& doc);
