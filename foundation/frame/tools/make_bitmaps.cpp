// Draws the pictures of the main frame into res/bitmaps: the toolbar
// buttons, the background tile and the start picture. Run by hand when a
// picture changes (it needs a display, e.g. tools/with-xvfb.sh):
//   g++ -std=c++20 make_bitmaps.cpp $(wx-config --cxxflags --libs) -o make_bitmaps
//   tools/with-xvfb.sh ./make_bitmaps res/bitmaps
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/wx.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using Draw = std::function<void(wxGraphicsContext&)>;

// Draws one picture in memory and writes it as a PNG. The folder has to exist already, since
// SaveFile does not create it; a picture of the same name is overwritten. With opaque false,
// whatever draw leaves untouched stays transparent.
void Save(const wxString& folder, const wxString& name, int w, int h, const Draw& draw, bool opaque = false) {
    wxImage image(w, h);
    image.InitAlpha();
    // InitAlpha alone does not give the wanted start value, so each pixel is set here, to 0 for a
    // see-through button or 255 for a full picture.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetAlpha(x, y, opaque ? 255 : 0);
    {
        // The drawing is certain to be in the image only once the context is destroyed, so the
        // context lives in an inner block that ends before SaveFile.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        draw(*gc);
    }
    image.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG);
}

const wxColour kInk(40, 40, 40), kBlue(40, 90, 170), kRed(190, 50, 40), kGreen(40, 140, 60), kPaper(250, 250, 245),
    kYellow(230, 190, 40), kGrey(130, 130, 130);

// Callers pass corners ending in .5, which puts the one-pixel outline on the middle of a pixel and
// keeps it sharp. From 3.5, 1.5 with a size of 9 by 12 it covers columns 3 to 12 and rows 1 to 13.
// The pen and brush stay changed afterwards, as with the other helpers, so callers set their own
// again.
void Page(wxGraphicsContext& gc, double x, double y, double w, double h) {
    gc.SetPen(wxPen(kInk, 1));
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawRectangle(x, y, w, h);
}

void Folder(wxGraphicsContext& gc) {
    gc.SetPen(wxPen(kInk, 1));
    gc.SetBrush(wxBrush(kYellow));
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(1.5, 3.5);
    p.AddLineToPoint(6.5, 3.5);
    p.AddLineToPoint(7.5, 5.5);
    p.AddLineToPoint(14.5, 5.5);
    p.AddLineToPoint(14.5, 13.5);
    p.AddLineToPoint(1.5, 13.5);
    p.CloseSubpath();
    gc.DrawPath(p);
}

// Without a pen just the filled area counts, so whole numbers give sharp edges here. The three
// bars differ in height but share one foot: 9 + 4, 6 + 7 and 8 + 5 all end at 13, right above a
// base line drawn at 13.5.
void Bars(wxGraphicsContext& gc, const wxColour& c) {
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(c));
    gc.DrawRectangle(4, 9, 2, 4);
    gc.DrawRectangle(7, 6, 2, 7);
    gc.DrawRectangle(10, 8, 2, 5);
}

// The two directions mirror each other about x = 8, the middle of a picture 16 wide: 3 becomes 13
// and 10 becomes 6.
void Arrow(wxGraphicsContext& gc, bool left) {
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(kBlue));
    wxGraphicsPath p = gc.CreatePath();
    if (left) {
        p.MoveToPoint(3, 7.5);
        p.AddLineToPoint(10, 2);
        p.AddLineToPoint(10, 13);
    } else {
        p.MoveToPoint(13, 7.5);
        p.AddLineToPoint(6, 2);
        p.AddLineToPoint(6, 13);
    }
    p.CloseSubpath();
    gc.FillPath(p);
}

// x and y give the upper left corner of the text and size is in points. The family asks for some
// sans-serif font, so the letters depend on the fonts installed where the tool is run.
void Text(wxGraphicsContext& gc, const wxString& s, double x, double y, int size, const wxColour& c, bool bold) {
    wxFont font(wxFontInfo(size).Family(wxFONTFAMILY_SWISS).Bold(bold));
    gc.SetFont(font, c);
    gc.DrawText(s, x, y);
}

// Draws a small framed graph in half the height of a button. Called with y0 of 0 and 7, the frames
// span 0.5 to 6.5 and 7.5 to 13.5, so two fit below each other in 15 rows. A hidden graph is a
// grey field without its curve.
void Graph(wxGraphicsContext& gc, double y0, bool hidden) {
    gc.SetPen(wxPen(kInk, 1));
    gc.SetBrush(wxBrush(hidden ? wxColour(210, 210, 210) : kPaper));
    gc.DrawRectangle(1.5, y0 + 0.5, 13, 6);
    if (!hidden) {
        gc.SetPen(wxPen(kRed, 1));
        gc.StrokeLine(2.5, y0 + 5, 6, y0 + 2.5);
        gc.StrokeLine(6, y0 + 2.5, 9, y0 + 4.5);
        gc.StrokeLine(9, y0 + 4.5, 13.5, y0 + 1.5);
    }
}

}  // namespace

class MakeApp : public wxApp {
public:
    bool OnInit() override {
        // Returning false from OnInit ends the program without entering the event loop; here that
        // happens before anything is drawn.
        if (argc < 2) return false;
        // Saving as PNG needs the PNG handler, so this has to come before the first Save.
        wxInitAllImageHandlers();
        const wxString out = argv[1];
        // The drawings below use fixed coordinates made for this size; another W or H would crop
        // them or leave empty room, not scale them.
        const int W = 16, H = 15;
        Save(out, "frame_tb_new.png", W, H, [](wxGraphicsContext& gc) {
            Page(gc, 3.5, 1.5, 9, 12);
            // The cross is drawn after the page so that it lies over the page's upper right
            // corner.
            gc.SetPen(wxPen(kYellow, 2));
            gc.StrokeLine(11, 1, 15, 5);
            gc.StrokeLine(15, 1, 11, 5);
        });
        Save(out, "frame_tb_open.png", W, H, [](wxGraphicsContext& gc) { Folder(gc); });
        Save(out, "frame_tb_save.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kBlue));
            gc.DrawRectangle(1.5, 1.5, 12, 12);
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRectangle(4.5, 1.5, 6, 5);
            gc.SetBrush(wxBrush(kGrey));
            gc.DrawRectangle(4.5, 9.5, 6, 4);
        });
        Save(out, "frame_tb_archive.png", W, H, [](wxGraphicsContext& gc) {
            Page(gc, 1.5, 1.5, 13, 12);
            Bars(gc, kBlue);
        });
        Save(out, "frame_tb_events.png", W, H, [](wxGraphicsContext& gc) {
            Page(gc, 2.5, 1.5, 11, 12);
            gc.SetPen(wxPen(kInk, 1));
            // Gives three lines, at 4.5, 7.5 and 10.5; the next value, 13.5, is past the limit.
            for (double y = 4.5; y < 13; y += 3) gc.StrokeLine(4.5, y, 11.5, y);
        });
        Save(out, "frame_tb_configuration.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kGreen));
            gc.DrawRectangle(1.5, 3.5, 5, 4);
            gc.DrawRectangle(9.5, 3.5, 5, 4);
            gc.DrawRectangle(5.5, 10.5, 5, 3);
            // Both lines run from the middle of an upper box's lower edge, 1.5 + 2.5 = 4 and 9.5 +
            // 2.5 = 12, to the middle of the lower box's top at 8.
            gc.StrokeLine(4, 7.5, 8, 10.5);
            gc.StrokeLine(12, 7.5, 8, 10.5);
        });
        Save(out, "frame_tb_connect.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 2));
            // The thick wires come first and end inside the boxes, at 5 and 11, so the boxes drawn
            // next cover their ends.
            gc.StrokeLine(1, 7.5, 5, 7.5);
            gc.StrokeLine(11, 7.5, 15, 7.5);
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kGreen));
            gc.DrawRectangle(4.5, 4.5, 3, 6);
            gc.SetBrush(wxBrush(kRed));
            gc.DrawRectangle(8.5, 4.5, 3, 6);
        });
        Save(out, "frame_tb_print.png", W, H, [](wxGraphicsContext& gc) {
            Page(gc, 4.5, 1.5, 7, 5);
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kGrey));
            gc.DrawRectangle(1.5, 6.5, 13, 5);
            // Drawn last so that the lower sheet lies over the grey body, whose lower edge is at
            // 11.5, one pixel below the sheet's top.
            Page(gc, 4.5, 10.5, 7, 3);
        });
        Save(out, "frame_tb_program.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.StrokeLine(1.5, 13.5, 14.5, 13.5);
            gc.StrokeLine(1.5, 1.5, 1.5, 13.5);
            gc.SetPen(wxPen(kRed, 2));
            gc.StrokeLine(2, 10, 5, 10);
            gc.StrokeLine(5, 10, 5, 4);
            gc.StrokeLine(5, 4, 10, 4);
            gc.StrokeLine(10, 4, 10, 9);
            gc.StrokeLine(10, 9, 14, 9);
        });
        Save(out, "frame_tb_display.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(wxColour(170, 200, 235)));
            gc.DrawRectangle(1.5, 1.5, 13, 9);
            gc.StrokeLine(8, 10.5, 8, 13);
            gc.StrokeLine(4.5, 13.5, 11.5, 13.5);
        });
        Save(out, "frame_tb_temperatures.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRoundedRectangle(6.5, 0.5, 3, 10, 1.5);
            gc.SetBrush(wxBrush(kRed));
            // The bulb covers the lower end of the tube, which reaches down to 10.5.
            gc.DrawEllipse(5, 9, 6, 5.5);
            gc.SetPen(*wxTRANSPARENT_PEN);
            // Still with the red brush but without a pen, this column runs into the bulb and wipes
            // out the outline between them, so both read as one filling.
            gc.DrawRectangle(7.5, 4, 1.5, 6);
        });
        Save(out, "frame_tb_consumption.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.StrokeLine(1.5, 13.5, 14.5, 13.5);
            Bars(gc, kRed);
        });
        Save(out, "frame_tb_next_window.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRectangle(1.5, 1.5, 9, 7);
            gc.SetBrush(wxBrush(wxColour(170, 200, 235)));
            // Overlaps the first window's lower right corner, so it has to be drawn second to look
            // like the one in front.
            gc.DrawRectangle(5.5, 6.5, 9, 7);
        });
        Save(out, "frame_tb_help.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kBlue, 1));
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawEllipse(1.5, 0.5, 13, 13);
            Text(gc, "?", 5, 0, 9, kBlue, true);
        });
        Save(out, "frame_tb_month_prev.png", W, H, [](wxGraphicsContext& gc) { Arrow(gc, true); });
        Save(out, "frame_tb_month_next.png", W, H, [](wxGraphicsContext& gc) { Arrow(gc, false); });
        Save(out, "frame_tb_filter.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.SetBrush(wxBrush(kBlue));
            wxGraphicsPath p = gc.CreatePath();
            // One closed outline gives the funnel; the foot slants because its right side ends at
            // 13.5 and its left side at 11.5.
            p.MoveToPoint(1.5, 1.5);
            p.AddLineToPoint(14.5, 1.5);
            p.AddLineToPoint(9.5, 7.5);
            p.AddLineToPoint(9.5, 13.5);
            p.AddLineToPoint(6.5, 11.5);
            p.AddLineToPoint(6.5, 7.5);
            p.CloseSubpath();
            gc.DrawPath(p);
        });
        Save(out, "frame_tb_archive_view.png", W, H, [](wxGraphicsContext& gc) {
            Graph(gc, 0, false);
            Graph(gc, 7, false);
        });
        Save(out, "frame_tb_graph_range.png", W, H, [](wxGraphicsContext& gc) {
            gc.SetPen(wxPen(kInk, 1));
            gc.StrokeLine(1.5, 7.5, 14.5, 7.5);
            gc.StrokeLine(1.5, 3.5, 1.5, 11.5);
            gc.StrokeLine(14.5, 3.5, 14.5, 11.5);
            // The arrow comes after the lines and covers the middle line from 3 to 10.
            Arrow(gc, true);
        });
        // The number in the name is the graph shown grey: 2 is the lower one, and 1 in the next
        // picture the upper one.
        Save(out, "frame_tb_hide_graph2.png", W, H, [](wxGraphicsContext& gc) {
            Graph(gc, 0, false);
            Graph(gc, 7, true);
        });
        Save(out, "frame_tb_hide_graph1.png", W, H, [](wxGraphicsContext& gc) {
            Graph(gc, 0, true);
            Graph(gc, 7, false);
        });

        // The background tile: a quiet woven pattern.
        Save(
            out, "152.png", 48, 48,
            [](wxGraphicsContext& gc) {
                gc.SetPen(*wxTRANSPARENT_PEN);
                gc.SetBrush(wxBrush(wxColour(196, 204, 214)));
                gc.DrawRectangle(0, 0, 48, 48);
                gc.SetPen(wxPen(wxColour(184, 193, 205), 2));
                // The spacing of 12 divides the tile size of 48, so the pattern runs on without a
                // seam. The line from 12 leaves the right side at height 36, where the line from
                // -36 touches the left side of the next tile. Starting at -48 fills the lower left
                // half.
                for (int i = -48; i < 96; i += 12) gc.StrokeLine(i, 0, i + 48, 48);
                gc.SetPen(wxPen(wxColour(206, 213, 222), 1));
                // The same in the other direction: the line from 84 crosses the right side at
                // height 36 and the one from 36 reaches the left side there.
                for (int i = 0; i < 96; i += 12) gc.StrokeLine(i, 0, i - 48, 48);
            },
            true);

        // The start picture: the program's name over a calm drawing of
        // rising warm air.
        Save(
            out, "169.png", 420, 260,
            [](wxGraphicsContext& gc) {
                gc.SetPen(*wxTRANSPARENT_PEN);
                // The gradient runs straight down, dark at the top and lighter at the bottom.
                gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, 260, wxColour(28, 52, 96), wxColour(70, 120, 180)));
                gc.DrawRectangle(0, 0, 420, 260);
                // Five strands 30 apart, from x = 250 to 370. The green part falls from 170 to
                // 110, so they turn redder to the right, and the alpha of 150 lets the background
                // through.
                for (int k = 0; k < 5; ++k) {
                    gc.SetPen(wxPen(wxColour(255, 170 - 15 * k, 90, 150), 3));
                    wxGraphicsPath p = gc.CreatePath();
                    const double x0 = 250 + 30 * k;
                    p.MoveToPoint(x0, 235);
                    // Runs upwards from 235 to 120 in steps of 5. The sine swings 8 pixels to
                    // either side with a full wave about 88 pixels long, and adding k shifts each
                    // strand by one radian so that they do not move in step. The first segment
                    // goes sideways from x0 to the curve.
                    for (int y = 235; y >= 120; y -= 5) p.AddLineToPoint(x0 + 8 * std::sin(y / 14.0 + k), y);
                    gc.StrokePath(p);
                }
                gc.SetPen(wxPen(wxColour(220, 225, 235), 2));
                gc.SetBrush(wxBrush(wxColour(200, 205, 215, 90)));
                // Drawn over the feet of the strands, which stay between 242 and 378 and start at
                // 235; the bar spans 235 to 385 across and 228 to 244 down.
                gc.DrawRoundedRectangle(235, 228, 150, 16, 4);
                gc.SetPen(wxPen(wxColour(255, 255, 255, 60), 1));
                // Ends at 220, short of the leftmost strand.
                gc.StrokeLine(24, 120, 220, 120);
                wxFont big(wxFontInfo(44).Family(wxFONTFAMILY_SWISS).Bold());
                gc.SetFont(big, *wxWHITE);
                gc.DrawText("Zolvanta", 24, 48);
            },
            true);
        // All the work is done by now, so the program ends here too without an event loop.
        return false;
    }
};

wxIMPLEMENT_APP(MakeApp);
