// The printout of a report list: the print resources of one job
// (CListPrintData) and the pages, drawn in printer pixels, for printing
// and for the print preview.
#pragma once

#include <wx/font.h>
#include <wx/pen.h>
#include <wx/print.h>

#include <memory>
#include <string>

#include "foundation/settings/settings.h"
#include "views/list_print_layout.h"

// What a list hands to its printout when a print starts.
struct ListPrintJob {
    ListReport report;
    std::string title;  // the document's title, for the footers
    bool showPosition = true;
    int programType = PROGTYPE_HOURS;
    LOGFONT font{};     // the program font
    int screenDpi = 96;
    wxColour textColour = *wxBLACK;
};

// The print resources of one job, made when printing is prepared and
// deleted when it ends.
struct CListPrintData {
    wxFont font;
    wxPen pen;
    ListPrintMetrics metrics;
};

// The print font, the pen and the layout for a printer context: the
// program font scaled from the screen's to the printer's resolution, made
// smaller once when the table is wider than the page.
std::unique_ptr<CListPrintData> MakeListPrintData(wxDC& dc, const ListPrintJob& job, int printerDpi,
                                                  wxSize pagePixels);
// Executes a page plan: the thick pen of the print data, the thin one of
// the context as it was.
void DrawListPage(wxDC& dc, const CListPrintData& data, const ListPagePlan& plan, const wxColour& textColour);

class CListPrintout : public wxPrintout {
public:
    explicit CListPrintout(ListPrintJob job);
    ~CListPrintout() override;

    void OnPreparePrinting() override;
    void OnEndPrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

    const CListPrintData* GetPrintData() const { return m_pData.get(); }
    const ListPrintJob& GetJob() const { return m_job; }
    // The plan of the page printed last (tests read what it drew).
    const ListPagePlan& GetLastPlan() const { return m_lastPlan; }

private:
    ListPrintJob m_job;
    std::unique_ptr<CListPrintData> m_pData;
    ListPagePlan m_lastPlan;
};
