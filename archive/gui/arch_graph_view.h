// CArchView: one graph pane of the archive window. It draws the series of
// one archive kind over the document's time window with a value axis, a
// time axis, a title and grid lines, scrolls horizontally through the month
// (the other pane follows while synchronised scrolling is on), prints on one
// page, exports the shown kind as text and sets a fixed value range. The
// series come reduced to a few points per pixel column from the core.
#pragma once

#include <wx/font.h>
#include <wx/window.h>

#include <vector>

#include "archive/arch_doc.h"
#include "archive/arch_graph_layout.h"
#include "archive/arch_series.h"
#include "archive/gui/arch_pane.h"

class CArchDocAdapter;
class wxColour;
class wxDC;
class wxPrintout;

// Colour c of the 12 series colours (index 0 for one outside them).
wxColour SeriesColour(int index);

class CArchView : public wxWindow, public IArchPane {
public:
    CArchView(wxWindow* parent, CArchDocAdapter& doc, int paneIndex);

    void OnArchUpdate(DWORD hint, const CPosition* position) override;

    int GetPaneIndex() const { return m_nPaneIndex; }
    int GetPaneKind() const { return m_nPaneKind; }
    // Horizontal scroll position in ticks, and the vertical one (always 0).
    CPosition GetScrollPosition() const;
    void ScrollToPosition(LONG x, LONG y);
    int GetWindowStart() const { return m_nScrollPos * m_ticks.tick; }
    const TimeTicks& GetTicks() const { return m_ticks; }
    const ValueAxis& GetValueAxis() const { return m_axis; }
    wxRect GetPlotRect() const { return m_rcPlot; }

    // The graph range dialog (not for the regulation state).
    bool CanSetGraphRange() const { return m_nPaneKind >= 0 && m_nPaneKind != ARCHKIND_REGULATION; }
    void OnSettingsGraphRange();
    // The text export of the shown kind; path (tests) skips the file picker.
    void OnFileExport(const std::string* path = nullptr);

    // Draws the pane into a device context of the pane's client size.
    void DrawPane(wxDC& dc);
    // One page of the pane for the printer.
    wxPrintout* CreatePrintout();

private:
    friend class CArchPrintout;

    // Axes, steps and window position for the pane's size and the
    // document's settings; the middle of the shown window stays.
    void LayoutPane();
    void MeasureFont(wxDC& dc, const wxFont& font);
    void Draw(wxDC& dc, bool printing);
    void DrawBackground(wxDC& dc, const wxRect& box);
    void DrawValueAxis(wxDC& dc, bool printing);
    void DrawTimeAxis(wxDC& dc);
    void DrawSeries(wxDC& dc, int penWidth);
    void OnScrollBy(int newPos);
    void UpdateScrollBar();
    void OnPaint(wxPaintEvent& event);
    void OnScrollEvent(wxScrollWinEvent& event);
    void OnRightDown(wxMouseEvent& event);

    CArchDocAdapter& m_doc;
    wxFont m_font;
    wxFont m_titleFont;
    wxFont m_printFont;
    wxFont m_printTitleFont;
    wxRect m_rcPlot;
    double m_printScale = 1.0;
    int m_nLatestStart = 0;
    TimeTicks m_ticks{1, 1};
    int m_nCharWidth = 8;
    int m_nLineHeight = 16;
    ValueAxis m_axis{0, 100, 1, 5};
    int m_nPrevWindow = 480;
    int m_nPaneIndex = -1;
    int m_nPaneKind = -1;
    int m_nScrollPos = 0;
    bool m_bNotLaidOut = true;
    CSeriesColumnCache m_cache;
};
