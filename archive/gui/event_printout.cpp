/*
 * Lays the event list out for a page and draws it. Layout measures everything for the DC it is
 * given and leaves font, column widths, left margin, line height and page split in members; the
 * page queries and OnPrintPage read those, so a layout has to come before them. The rows are the
 * printout's own copy of record places, while the cell texts are fetched from the document at
 * drawing time, so the document must outlive the printout. Between the begin and end calls the
 * document's printing flag is set.
 */
#include "archive/gui/event_printout.h"

#include <wx/dc.h>

#include <algorithm>

#include "foundation/frame/app_host.h"
#include "foundation/gui/program_font.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"

namespace {

constexpr unsigned kColumnTitles[kEventColumnCount] = {58107, 58108, 58109, 58110};
// Column widths: a sample of the column's text plus two average characters;
// the event column 62 average characters.
const char* const kPrintSamples[kEventColumnCount - 1] = {"XX.XX.XXXX", "XX:XX:XX", "XXXXXXXXXXXX"};
constexpr int kEventColumnChars = 62;

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// With no application settings the font comes from default settings, built once on the first call,
// so a layout has a font either way.
LOGFONT ProgramLogFont() {
    static const Settings defaults;
    const Settings* settings = GetAppSettings();
    return (settings ? settings : &defaults)->logFont;
}

}  // namespace

CUdalPrintout::CUdalPrintout(CUdalDoc& doc, std::vector<DWORD> rows, const std::string& title,
                             const wxColour& textColour)
    : wxPrintout(Utf8(title)), m_doc(doc), m_rows(std::move(rows)), m_strTitle(title), m_textColour(textColour) {}

// wxWidgets calls this before it asks for the page range, so the page count has to be measured
// here already.
void CUdalPrintout::OnPreparePrinting() {
    if (wxDC* dc = GetDC()) Layout(*dc);
}

void CUdalPrintout::OnBeginPrinting() {
    m_doc.printing = true;
    if (wxDC* dc = GetDC()) Layout(*dc);
}

void CUdalPrintout::OnEndPrinting() { m_doc.printing = false; }

void CUdalPrintout::Layout(wxDC& dc) {
    int ppiScreenX = 0, ppiScreenY = 0, ppiPrinterX = 0, ppiPrinterY = 0;
    GetPPIScreen(&ppiScreenX, &ppiScreenY);
    GetPPIPrinter(&ppiPrinterX, &ppiPrinterY);
    // A missing screen resolution counts as 96 and a missing printer resolution as the screen's,
    // which makes the ratio 1 and keeps the divisions below from meeting zero.
    if (ppiScreenY <= 0) ppiScreenY = 96;
    if (ppiPrinterY <= 0) ppiPrinterY = ppiScreenY;
    const wxFont screenFont = FontFromLogFont(ProgramLogFont());
    double height = screenFont.GetFractionalPointSize() * ppiPrinterY / ppiScreenY;
    int pageWidth = 0, pageHeight = 0;
    dc.GetSize(&pageWidth, &pageHeight);
    // The point size of the font is kept in screen points: the DC's own
    // scaling to the printer does the rest, the ratio stays for the widths.
    m_font = screenFont;
    // The first pass measures at full size. If the columns are too wide, the height shrinks by
    // pageWidth / sum and the second pass is taken as it comes: 2500 wide on a page of 2000 turns
    // 10 points into 8.
    for (int pass = 0; pass < 2; ++pass) {
        m_font.SetFractionalPointSize(std::max(1.0, height * ppiScreenY / ppiPrinterY));
        dc.SetFont(m_font);
        const int w = dc.GetCharWidth();
        int sum = 0;
        for (int c = 0; c < kEventColumnCount - 1; ++c) {
            m_anWidths[c] = dc.GetTextExtent(kPrintSamples[c]).x + 2 * w;
            sum += m_anWidths[c];
        }
        m_anWidths[kEventText] = kEventColumnChars * w;
        sum += m_anWidths[kEventText];
        // The test for a zero sum guards the division after the loop's break.
        if (sum <= pageWidth || pass == 1 || sum == 0) {
            m_nLeft = std::max(0, (pageWidth - sum) / 2);
            break;
        }
        height = height * pageWidth / sum;
    }
    wxCoord descent = 0, leading = 0, h = 0, wdummy = 0;
    dc.GetTextExtent("X", &wdummy, &h, &descent, &leading);
    m_nLineHeight = std::max(1, static_cast<int>(h + leading));
    m_pages = PaginateEventRows(static_cast<int>(m_rows.size()), pageHeight - 3 * m_nLineHeight, m_nLineHeight);
}

void CUdalPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = *selPageFrom = 1;
    *maxPage = *selPageTo = m_pages.pages;
}

bool CUdalPrintout::HasPage(int page) { return page >= 1 && page <= m_pages.pages; }

bool CUdalPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    int pageWidth = 0, pageHeight = 0;
    dc->GetSize(&pageWidth, &pageHeight);
    dc->SetFont(m_font);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(m_textColour);
    dc->SetPen(wxPen(m_textColour));
    const int line = m_nLineHeight;
    int x = m_nLeft;
    for (int c = 0; c < kEventColumnCount; ++c) {
        const std::string_view title = res::LoadString(kColumnTitles[c]);
        dc->DrawText(wxString::FromUTF8(title.data(), title.size()), x, line / 2);
        x += m_anWidths[c];
    }
    dc->DrawLine(m_nLeft, line * 3 / 2, pageWidth - m_nLeft, line * 3 / 2);
    // Pages count from 1: with 40 rows a page, page 3 starts at row 80.
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(m_pages.rowsPerPage);
    // The first row stands half a line under the rule: with a line of 40 the rule is at 60 and the
    // row at 80.
    int y = line * 3 / 2 + line / 2;
    for (size_t r = first; r < m_rows.size() && r < first + static_cast<size_t>(m_pages.rowsPerPage); ++r) {
        x = m_nLeft;
        for (int c = 0; c < kEventColumnCount; ++c) {
            dc->DrawText(Utf8(m_doc.CellText(m_rows[r], c)), x, y);
            x += m_anWidths[c];
        }
        y += line;
    }
    const wxString footer = Utf8(EventPageFooter(page, m_strTitle));
    const wxSize extent = dc->GetTextExtent(footer);
    dc->DrawText(footer, (pageWidth - extent.x) / 2, pageHeight - 2 * line);
    return true;
}
