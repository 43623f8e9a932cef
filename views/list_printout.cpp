/*
 * Carries a list print job from measuring to drawing. OnPreparePrinting measures the font on the
 * target and builds the font, pen and metrics; the page count is derived from those metrics, and
 * OnPrintPage plans each page anew and has DrawListPage execute the plan. The prepared data exists
 * from OnPreparePrinting until OnEndPrinting, and without it no page is offered or drawn.
 */
#include "views/list_printout.h"

#include <wx/dcmemory.h>

#include <cstdlib>

#include "foundation/gui/program_font.h"

namespace {

// Height in screen pixels for a font description whose height is 0.
constexpr int kDefaultFontPixels = 12;

struct FontMeasures {
    ListPrintMeasures widths;
    int height = 0;
    int externalLeading = 0;
};

// Takes all measures with the given font and then puts back the font the context had.
FontMeasures Measure(wxDC& dc, const wxFont& font) {
    const wxFont previous = dc.GetFont();
    dc.SetFont(font);
    FontMeasures m;
    m.widths.averageChar = dc.GetCharWidth();
    wxCoord w = 0, h = 0, descent = 0, leading = 0;
    dc.GetTextExtent("X", &w, &h, &descent, &leading);
    // Saved at once, because the calls below write their own heights into h.
    m.height = h;
    m.externalLeading = leading;
    dc.GetTextExtent("XX", &m.widths.hourText, &h);
    dc.GetTextExtent("XXXXXXX", &m.widths.segmentText, &h);
    dc.GetTextExtent(" XX-XX ", &m.widths.positionText, &h);
    if (previous.IsOk()) dc.SetFont(previous);
    return m;
}

// A width of 0 lets the font choose the width that suits its height.
wxFont FontOfHeight(const LOGFONT& lf, int pixels) {
    wxFont font = FontFromLogFont(lf);
    font.SetPixelSize(wxSize(0, std::max(1, pixels)));
    return font;
}

}  // namespace

std::unique_ptr<CListPrintData> MakeListPrintData(wxDC& dc, const ListPrintJob& job, int printerDpi,
                                                  wxSize pagePixels) {
    auto data = std::make_unique<CListPrintData>();
    const int screenDpi = job.screenDpi > 0 ? job.screenDpi : 96;
    const int pen = ListPrintPenWidth(printerDpi, screenDpi);
    const int screenHeight = job.font.lfHeight ? std::abs(static_cast<int>(job.font.lfHeight)) : kDefaultFontPixels;
    // Scales the screen height to the printer: 12 pixels at 96 dpi become 75 at 600 dpi.
    int height = static_cast<int>(static_cast<long long>(screenHeight) * printerDpi / screenDpi);
    data->font = FontOfHeight(job.font, height);
    FontMeasures m = Measure(dc, data->font);
    ListPrintColumns columns = ListTableColumns(job.report.kind, job.showPosition, job.programType, m.widths);
    // After shrinking, everything is measured again, since the columns and the row pitch must come
    // from the font that really prints. This happens once; the second table is taken as it comes
    // out.
    if (columns.Width() > pagePixels.x) {
        height = ShrunkFontHeight(pagePixels.x, height, columns.Width());
        data->font = FontOfHeight(job.font, height);
        m = Measure(dc, data->font);
        columns = ListTableColumns(job.report.kind, job.showPosition, job.programType, m.widths);
    }
    data->pen = wxPen(*wxBLACK, pen, wxPENSTYLE_SOLID);
    data->metrics = MakeListPrintMetrics(m.widths.averageChar, m.height, m.externalLeading, pen, pagePixels.x,
                                         pagePixels.y, columns);
    // These must be the values the columns were computed with, or the planner's columns would not
    // match the widths.
    data->metrics.showPosition = job.showPosition;
    data->metrics.programType = job.programType;
    return data;
}

void DrawListPage(wxDC& dc, const CListPrintData& data, const ListPagePlan& plan, const wxColour& textColour) {
    const wxFont previousFont = dc.GetFont();
    // The context's own pen draws the thin lines, so it is read before the loop replaces it.
    const wxPen thin = dc.GetPen().IsOk() ? dc.GetPen() : *wxBLACK_PEN;
    dc.SetFont(data.font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(textColour);
    for (const PrintLine& line : plan.lines) {
        dc.SetPen(line.thick ? data.pen : thin);
        dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
    }
    for (const PrintText& text : plan.texts) {
        const wxString s = wxString::FromUTF8(text.text);
        int x = text.x;
        // Measured with the font set above, which is why the font has to be selected first.
        if (text.centred) x -= dc.GetTextExtent(s).x / 2;
        if (text.right > text.left) {
            // The clipper ends with this block, so the next text is not cut by this rectangle.
            wxDCClipper clip(dc, wxRect(text.left, text.top, text.right - text.left, text.bottom - text.top));
            dc.DrawText(s, x, text.y);
        } else {
            dc.DrawText(s, x, text.y);
        }
    }
    dc.SetPen(thin);
    if (previousFont.IsOk()) dc.SetFont(previousFont);
}

// The base class is constructed before the members, so the title is read before job is moved from.
CListPrintout::CListPrintout(ListPrintJob job) : wxPrintout(wxString::FromUTF8(job.title)), m_job(std::move(job)) {}

CListPrintout::~CListPrintout() = default;

// The vertical resolution is used because it scales a font height.
void CListPrintout::OnPreparePrinting() {
    int dpiX = 0, dpiY = 0, width = 0, height = 0;
    GetPPIPrinter(&dpiX, &dpiY);
    GetPageSizePixels(&width, &height);
    wxDC* dc = GetDC();
    wxMemoryDC fallback;
    m_pData = MakeListPrintData(dc ? *dc : static_cast<wxDC&>(fallback), m_job, dpiY, wxSize(width, height));
}

void CListPrintout::OnEndPrinting() { m_pData.reset(); }

void CListPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    // Reports one page as long as nothing has been prepared.
    const int pages = m_pData ? ListPagesOf(m_job.report, m_pData->metrics).pageCount : 1;
    *minPage = 1;
    *maxPage = pages;
    *pageFrom = 1;
    *pageTo = pages;
}

bool CListPrintout::HasPage(int page) {
    return m_pData && page >= 1 && page <= ListPagesOf(m_job.report, m_pData->metrics).pageCount;
}

bool CListPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc || !m_pData) return false;
    // The preview draws into a picture of the page: its printer pixels are
    // scaled onto it. A printer context is in printer pixels already.
    if (IsPreview()) FitThisSizeToPage(wxSize(m_pData->metrics.pageWidth, m_pData->metrics.pageHeight));
    m_lastPlan = PlanListPage(m_job.report, m_pData->metrics, page, m_job.title);
    DrawListPage(*dc, *m_pData, m_lastPlan, m_job.textColour);
    return true;
}
