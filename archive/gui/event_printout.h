// The printout of the event list: the program font scaled to the printer,
// four columns measured in its characters (narrowed together when they are
// wider than the page), and per page the column titles, a rule, the page's
// rows as the list shows them and the footer with the page number.
#pragma once

#include <wx/font.h>
#include <wx/print.h>

#include <string>
#include <vector>

#include "archive/event_doc.h"

class CUdalPrintout : public wxPrintout {
public:
    // rows: the list's rows in its order; title: the document's title.
    CUdalPrintout(CUdalDoc& doc, std::vector<DWORD> rows, const std::string& title, const wxColour& textColour);

    void OnPreparePrinting() override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

    const EventPrintPages& Pages() const { return m_pages; }
    int LineHeight() const { return m_nLineHeight; }

private:
    // Font, column widths, margin and pages for the DC's page.
    void Layout(wxDC& dc);

    CUdalDoc& m_doc;
    std::vector<DWORD> m_rows;
    std::string m_strTitle;
    wxColour m_textColour;
    wxFont m_font;
    int m_anWidths[kEventColumnCount] = {};
    int m_nLeft = 0;
    int m_nLineHeight = 1;
    EventPrintPages m_pages;
};
