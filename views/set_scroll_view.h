// The drawing pane of a set window as both unit families share it: it draws
// what the focused list selects (every unit, one group's rooms in every
// unit, one room with its week table, or one program) through the unit and
// program renderers. One content routine serves the three passes: the
// layout pass measures and sets the scroll sizes, the screen pass paints
// the update box through an off-screen bitmap, and the printer pass draws
// one page. The pane also prints, previews and exports its content, and
// hands the network messages of the application on to its document.
#pragma once

#include <wx/font.h>

#include <string>

#include "units/gui/draw_context.h"
#include "views/set_drawing_pane.h"

class CAppMessageEvent;
class wxPrintout;

class CSetScrollView : public CSetDrawingPane {
public:
    CSetScrollView(wxWindow* parent, ISetListDocument& doc);

    // The content's size of the last layout pass (the scroll sizes).
    wxSize GetContentSize() const { return m_contentSize; }
    bool IsLaidOut() const { return m_bLaidOut; }

    // The file name the export proposes, and the text it writes (Windows-1250).
    std::string ProposedExportName();
    std::string ExportContent();

    // The screen pass of a box of the content (content coordinates) onto a
    // device context whose origin is the content's.
    void DrawScreenPass(wxDC& target, const wxRect& box);

    // A printout of the content, for a printer or a preview.
    wxPrintout* CreatePrintout();

    // The printer pass, as the printout calls it: the pages of a job on a
    // page of the device context's size, printed at the screen's size.
    void BeginPrinting(wxDC& dc, double printerScale);
    int GetPrintPageCount() const { return m_nPrintPages; }
    void PrintPage(wxDC& dc, int page, double printerScale);
    void EndPrinting();
    // The header of every printed page: what is drawn, and the time.
    std::string PrintHeader();

    // Week-day values, Monday first: a program key, 0 unknown, -n the
    // unit's own program in slot n. Draws or measures the table at the
    // context's position; its size comes back in ctx.cx and ctx.cy.
    void DrawWeekTable(wxDC& dc, const int days[7], DRAWCONTEXT& ctx);

protected:
    void LayOut() override;
    // The G family's link ends through the document (WM_LINK_DOWN).
    virtual bool RelaysLinkDown() const { return false; }

private:
    enum class Pass { Layout, Screen, Print };

    // The content steps; returns the largest right edge, ctx.y ends below
    // the last block.
    int DrawContent(wxDC& dc, DRAWCONTEXT& ctx, Pass pass);
    DRAWCONTEXT NewContext(wxDC& dc, const wxFont& font, Pass pass);
    bool BelowVisibleBand(const DRAWCONTEXT& ctx, Pass pass) const;
    std::string ProgramName(WORD key);
    // The record of the program in force of a room, when it is a document
    // program.
    bool ProgramRecordOf(WORD id, StatusRecord* record);

    void PaintBackground(wxDC& dc, const wxRect& rect);
    // The screen pass (the scrolled window has prepared the device context).
    void OnDraw(wxDC& dc) override;
    void OnAppMessage(CAppMessageEvent& event);
    void OnPrintCommand(wxCommandEvent& event);
    void OnPreviewCommand(wxCommandEvent& event);
    void OnExportCommand(wxCommandEvent& event);

    wxFont m_fontPrint;
    int m_nPageHeight = 1;
    int m_nPrintLineHeight = 0;
    int m_nPrintPage = 0;
    int m_nPrintPages = 1;
    bool m_bLaidOut = false;
    wxSize m_contentSize;
};
