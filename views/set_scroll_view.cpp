/*
 * Draws, prints and exports what the lists of a set window have selected: a program, the status of
 * one or all units, and the week table of a room or group. The list mode and the selections are
 * read from the document on each pass. DrawContent serves three passes that differ only in their
 * DRAWCONTEXT: layout measures without drawing, screen paints the update box through a bitmap,
 * print brings out one page. LayOut has to come first, because the scroll range and the number of
 * printed pages both rest on the content size it stores. BeginPrinting then sets the font, line
 * height and page height that PrintPage uses. Export picks its content by the same mode and
 * selections, but writes text.
 */
#include "views/set_scroll_view.h"

#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>
#include <optional>

#include "foundation/frame/app_host.h"
#include "foundation/frame/app_message.h"
#include "foundation/frame/dib.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/gui/export_file.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/settings/settings.h"
#include "foundation/window_messages.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "res/string_table.h"
#include "units/gui/program_drawing.h"
#include "units/gui/unit_status_drawing.h"
#include "units/program_text.h"
#include "units/status_text.h"
#include "foundation/gui/program_font.h"

namespace {

constexpr unsigned kIdsAssignedPrograms = 58053;
constexpr unsigned kIdsAllRooms = 58064;
constexpr unsigned kIdsPageNumber = 58136;
constexpr unsigned kIdsUnknown = 58140;
constexpr unsigned kIdsRoom = 58034;
constexpr unsigned kIdsExportFailed = 58153;
constexpr unsigned kIdsError = 58023;
constexpr COLORREF kGreyText = 0x808080;
constexpr COLORREF kLightGrey = 0xC0C0C0;

// The strings are handled as UTF-8: callers join them and convert the result with
// wxString::FromUTF8.
std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

const Settings& ViewSettings() {
    // Without an application (window tests) the defaults.
    static const Settings defaults;
    const Settings* settings = GetAppSettings();
    return settings ? *settings : defaults;
}

// A label's first letter as a capital: Windows-1250 keeps the capitals of
// its small letters 0x20 below them.
std::string Capitalised(const std::string& utf8) {
    // The detour over Windows-1250 makes every letter one byte, which UTF-8 does not do for
    // accented letters. The 0x20 comes off without a test, so the label has to begin with a small
    // letter: m (0x6D) becomes M (0x4D). An empty label stays empty.
    std::string bytes = platform::Utf8ToCp1250(utf8);
    if (!bytes.empty()) bytes[0] = static_cast<char>(static_cast<unsigned char>(bytes[0]) - 0x20);
    return platform::Cp1250ToUtf8(bytes);
}

// The font must already be selected into dc. The result is in the dc's logical units, so under a
// user scale it still counts in screen-sized units.
int LineHeight(wxDC& dc) {
    wxCoord w = 0, h = 0, descent = 0, leading = 0;
    dc.GetTextExtent("X", &w, &h, &descent, &leading);
    return h + leading;
}

// The printout of a pane: the pane draws every page.
class CSetScrollPrintout : public wxPrintout {
public:
    // The view is borrowed and must outlive the printout. Page height, page count, font and
    // current page live in the view, not here.
    CSetScrollPrintout(CSetScrollView* view, const wxString& title) : wxPrintout(title), m_view(view) {}

    void OnBeginPrinting() override {
        if (wxDC* dc = GetDC()) m_view->BeginPrinting(*dc, Scale());
    }
    void OnEndPrinting() override { m_view->EndPrinting(); }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override {
        *minPage = *pageFrom = 1;
        *maxPage = *pageTo = m_view->GetPrintPageCount();
    }
    bool HasPage(int page) override { return page >= 1 && page <= m_view->GetPrintPageCount(); }
    bool OnPrintPage(int page) override {
        wxDC* dc = GetDC();
        if (!dc) return false;
        m_view->PrintPage(*dc, page, Scale());
        return true;
    }

private:
    // Device pixels per screen pixel, so that the page shows the content at
    // the size it has on the screen; a preview's device context is the page
    // at its zoom.
    double Scale() const {
        // On a screen of 96 dpi and a printer of 600 dpi the scale is 600 / 96 = 6.25. If a
        // preview shows a page of 6600 pixels on a context 1650 high, a further factor of 0.25
        // gives 1.5625. Where a resolution is reported as zero the scale starts from 1.
        int sx = 0, sy = 0, px = 0, py = 0, pageW = 0, pageH = 0;
        GetPPIScreen(&sx, &sy);
        GetPPIPrinter(&px, &py);
        GetPageSizePixels(&pageW, &pageH);
        double scale = sy > 0 && py > 0 ? static_cast<double>(py) / sy : 1.0;
        const wxDC* dc = GetDC();
        if (dc && pageH > 0 && dc->GetSize().y > 0) scale *= static_cast<double>(dc->GetSize().y) / pageH;
        return scale;
    }

    CSetScrollView* m_view;
};

}  // namespace

CSetScrollView::CSetScrollView(wxWindow* parent, ISetListDocument& doc) : CSetDrawingPane(parent, doc) {
    // The paint handler covers every pixel: no erasing, no flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Nothing can be scrolled until LayOut has measured the content.
    SetVirtualSize(0, 0);
    Bind(EVT_APP_MESSAGE, &CSetScrollView::OnAppMessage, this);
    // The two ids are the ends of a range, so an id between them would arrive here too.
    // OnPrintCommand tells the two commands apart by the event's id.
    Bind(wxEVT_MENU, &CSetScrollView::OnPrintCommand, this, WxId(ID_FILE_PRINT), WxId(ID_FILE_PRINT_DIRECT));
    Bind(wxEVT_MENU, &CSetScrollView::OnPreviewCommand, this, WxId(ID_FILE_PRINT_PREVIEW));
    Bind(wxEVT_MENU, &CSetScrollView::OnExportCommand, this, WxId(ID_FILE_EXPORT));
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_FILE_EXPORT})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(id));
}

// ---- The content of every pass -------------------------------------------------

DRAWCONTEXT CSetScrollView::NewContext(wxDC& dc, const wxFont& font, Pass pass) {
    // The font goes in before anything is measured, since the character width and line height
    // below come from the dc. Both travel in cx and cy, the first block starts one character in
    // and half a line down. rcClip is left to the caller: the screen and print passes must set it
    // before DrawContent.
    dc.SetFont(font);
    DRAWCONTEXT ctx;
    ctx.font = font;
    const int cw = dc.GetCharWidth();
    const int lh = LineHeight(dc);
    ctx.x = cw;
    ctx.y = lh / 2;
    ctx.cx = cw;
    ctx.cy = lh;
    ctx.nPrintPage = m_nPrintPage;
    ctx.nPageHeight = m_nPageHeight;
    ctx.bConsumption = Doc().ShowsConsumption();
    ctx.options = DrawOptionsFrom(ViewSettings());
    ctx.bDraw = pass != Pass::Layout;
    ctx.bPrinting = pass == Pass::Print;
    return ctx;
}

// Lets DrawContent stop early, which also spares reading further units from the document. Layout
// may not stop, as it needs the full height. A print pass must first reach its own page: later
// pages start with a clip bottom of 0, so a test of y alone would end them before the first block.
bool CSetScrollView::BelowVisibleBand(const DRAWCONTEXT& ctx, Pass pass) const {
    switch (pass) {
        case Pass::Layout: return false;
        case Pass::Screen: return ctx.y >= ctx.rcClip.bottom;
        case Pass::Print: return ctx.nPage >= m_nPrintPage && ctx.y >= ctx.rcClip.bottom;
    }
    return false;
}

// A key whose program can't be read shows the common text instead of a name.
std::string CSetScrollView::ProgramName(WORD key) {
    const std::optional<CProgram> program = Doc().ReadProgram(key);
    return program ? program->m_strName : Text(status_text::kCommon);
}

// Refuses 0 and 0xFFFF, the value for no program, before asking the document. On false the record
// is left as it was.
bool CSetScrollView::ProgramRecordOf(WORD id, StatusRecord* record) {
    if (id < 1 || id > 0xFFFE) return false;
    const std::optional<CProgram> program = Doc().ReadProgram(id);
    if (!program) return false;
    record->key = id;
    record->name = program->m_strName;
    return true;
}

// Walks the content from top to bottom and returns its right edge; the bottom is left in ctx.y.
// LayOut builds the content size from both, so a change in spacing or order must apply to every
// pass alike, or scrolling and page breaks no longer match what is drawn.
int CSetScrollView::DrawContent(wxDC& dc, DRAWCONTEXT& ctx, Pass pass) {
    ISetListDocument& doc = Doc();
    const int cw = ctx.cx, lh = ctx.cy;
    int right = 0;
    // A drawing function receives the character width and line height in cx and cy and leaves its
    // own size there, so both are put back before each block. A block 80 high drawn at y 8 puts
    // the next one at 88.
    auto block = [&](auto&& draw) {
        ctx.cx = cw;
        ctx.cy = lh;
        draw();
        right = std::max(right, ctx.x + ctx.cx);
        ctx.y += ctx.cy;
    };
    const int mode = doc.GetListMode();
    const int selRoom = doc.GetSelection(SetListKind::Rooms);
    const int selGroup = doc.GetSelection(SetListKind::Groups);
    const int selProgram = doc.GetSelection(SetListKind::Programs);

    if (mode == static_cast<int>(SetListKind::Programs)) {
        const std::optional<CProgram> program =
            selProgram >= 1 ? doc.ReadProgram(static_cast<WORD>(selProgram)) : std::nullopt;
        if (program) block([&] { PrintProgram(dc, ctx, *program, CurrentMinuteOfDay()); });
        return right;
    }

    const bool groups = mode == static_cast<int>(SetListKind::Groups);
    const bool oneRoom = !groups && selRoom >= 0;
    std::optional<UnitStatusSnapshot> status;
    // The group list and the room list without a selection both show all units, one below the
    // other.
    if (groups || !oneRoom) {
        StatusRecord group;
        const bool haveGroup = selGroup >= 1 && doc.ReadGroup(static_cast<WORD>(selGroup), &group.name, nullptr);
        group.key = static_cast<WORD>(std::max(selGroup, 0));
        for (int position = 0;; ++position) {
            if (BelowVisibleBand(ctx, pass)) return right;
            // Only a position past the last unit ends the loop. A unit whose lock timed out still
            // returns true without a snapshot, and is drawn from a null pointer so that it keeps
            // its place.
            if (!doc.ReadUnitStatus(position, &status)) break;
            ctx.nSel = groups ? doc.GetGroupDrawSelection() : 0;
            // The group's name is handed over with the first unit only.
            ctx.pRecord = groups && haveGroup && position == 0 ? &group : nullptr;
            block([&] { DrawUnitStatus(dc, ctx, status ? &*status : nullptr); });
        }
        ctx.pRecord = nullptr;
    }

    int days[7] = {};
    bool grey = false;
    if (oneRoom) {
        // Only the selected room's unit, with the room's detail block.
        const SetRoomDrawing room = doc.ReadRoomDrawing(selRoom);
        StatusRecord record;
        const bool haveRecord = room.unitFound && ProgramRecordOf(room.programInForce, &record);
        if (BelowVisibleBand(ctx, pass)) return right;
        // A room selection holds the unit's position in its upper 16 bits and a zero-based index
        // in its low five bits: 0x20003 is unit 2, index 3, passed on as nSel 4. The added 1 keeps
        // index 0 apart from the 0 that the list of all rooms passes.
        if (doc.ReadUnitStatus(selRoom >> 16, &status)) {
            ctx.nSel = (selRoom & 0x1F) + 1;
            ctx.pRecord = haveRecord ? &record : nullptr;
            block([&] { DrawUnitStatus(dc, ctx, status ? &*status : nullptr); });
            ctx.pRecord = nullptr;
        }
        // The days are copied even if the unit's status could not be read, so the week table still
        // follows.
        std::copy(std::begin(room.days), std::end(room.days), days);
        // Grey marks a unit that does not answer on the screen alone; paper keeps the normal text
        // colour.
        grey = pass == Pass::Screen && room.notAnswering;
    } else if (groups && selGroup >= 1 && !ctx.bConsumption) {
        if (BelowVisibleBand(ctx, pass)) return right;
        ctx.y += lh;
        // Day -1 asks for today's program. Without one the block is left out, but the blank line
        // above it stays.
        if (const std::optional<CProgram> today = doc.ReadGroupDayProgram(static_cast<WORD>(selGroup), -1))
            block([&] { PrintProgram(dc, ctx, *today, CurrentMinuteOfDay()); });
        WORD keys[7];
        // A group marks a day without a program by 0xFFFF, the week table by 0. If the group can't
        // be read all seven days remain 0 and show as unknown.
        if (doc.ReadGroup(static_cast<WORD>(selGroup), nullptr, keys))
            for (int d = 0; d < 7; ++d) days[d] = keys[d] == 0xFFFF ? 0 : keys[d];
    } else {
        // All rooms, a group list without a selected group, and a group's consumption have no week
        // table.
        return right;
    }
    if (BelowVisibleBand(ctx, pass)) return right;
    ctx.y += lh;
    const wxColour text = dc.GetTextForeground();
    if (grey) dc.SetTextForeground(ToColour(kGreyText));
    block([&] { DrawWeekTable(dc, days, ctx); });
    dc.SetTextForeground(text);
    return right;
}

// Takes its position and text metrics from ctx and leaves the table's width and height in cx and
// cy, as DrawContent's blocks expect. A day above 0 is a program key, 0 is unknown, and -n is the
// unit's own program n.
void CSetScrollView::DrawWeekTable(wxDC& dc, const int days[7], DRAWCONTEXT& ctx) {
    const int x = ctx.x, y = ctx.y, cw = ctx.cx, lh = ctx.cy;
    const wxFont oldFont = dc.GetFont();
    dc.SetFont(BoldFont(ctx.font));
    const wxString title = wxString::FromUTF8(Text(kIdsAssignedPrograms) + ":");
    if (IsPrintBandVisible(dc, ctx, y, lh)) DrawTextAt(dc, title, x, y);
    // Widths count whether or not the line is visible, so the table measures the same in every
    // pass.
    int valuesRight = x + std::max(0, dc.GetTextExtent(title).x);
    dc.SetFont(ctx.font);

    struct Row {
        int y;
        bool visible;
        wxString value;
    };
    // The values form one column to the right of the widest label, which is known only after all
    // labels are measured. The rows are therefore kept, with their visibility, and the values
    // drawn in a second loop.
    std::vector<Row> rows;
    const bool joinDays = ViewSettings().bJoinDays != FALSE;
    const int labelX = x + 2 * cw;
    int labelsRight = labelX;
    int rowY = y + lh;
    for (int d = 0; d < 7; ++d) {
        int e = d;
        // Neighbouring days with the same value share a row: 5 5 5 5 5 0 0 gives one row for
        // Monday to Friday and one for Saturday to Sunday. The test e < 6 keeps days[e + 1] inside
        // the array.
        if (joinDays)
            while (e < 6 && days[e + 1] == days[d]) ++e;
        std::string label = Text(status_text::kMonday + d);
        if (e != d) label += "-" + Text(status_text::kMonday + e);
        const wxString labelText = wxString::FromUTF8(Capitalised(label + ": "));
        const bool visible = IsPrintBandVisible(dc, ctx, rowY, lh);
        if (visible) DrawTextAt(dc, labelText, labelX, rowY);
        labelsRight = std::max(labelsRight, labelX + dc.GetTextExtent(labelText).x);
        std::string value;
        if (days[d] > 0)
            value = ProgramName(static_cast<WORD>(days[d]));
        else if (days[d] == 0)
            value = Text(kIdsUnknown);
        else
            value = Text(status_text::kOwn) + " - " + std::to_string(-days[d]);
        rows.push_back({rowY, visible, wxString::FromUTF8(value)});
        rowY += lh;
        // Continues after the last joined day, as the loop adds one more.
        d = e;
    }
    for (const Row& row : rows) {
        if (row.visible) DrawTextAt(dc, row.value, labelsRight, row.y);
        valuesRight = std::max(valuesRight, labelsRight + dc.GetTextExtent(row.value).x);
    }
    dc.SetFont(oldFont);
    ctx.cx = valuesRight - x;
    // One line for the title plus one for each row; the two rows of a joined week make three
    // lines.
    ctx.cy = rowY - y;
}

// ---- Layout and screen passes -----------------------------------------------------

void CSetScrollView::LayOut() {
    CSetDrawingPane::LayOut();
    // The first layout starts at the top left; later ones try to keep the reader's place.
    const wxPoint remembered = m_bLaidOut ? GetViewStart() : wxPoint(0, 0);
    // Measured on a bitmap of the screen's kind: a window's own device
    // context outside a paint would hold back the window's next paints.
    wxBitmap probe(1, 1, 24);
    wxMemoryDC dc(probe);
    DRAWCONTEXT ctx = NewContext(dc, FontFromLogFont(ViewSettings().logFont), Pass::Layout);
    const int lh = ctx.cy;
    const int right = DrawContent(dc, ctx, Pass::Layout);
    // After the pass ctx.y is the bottom of the last block. Ten units on the right and one line
    // below are left as a margin.
    m_contentSize = wxSize(right + 10, ctx.y + lh);
    SetVirtualSize(m_contentSize);
    // An axis keeps its position only while the content still reaches past
    // it and past the window.
    const wxSize client = GetClientSize();
    // Content 900 wide in a window of 400 keeps a position of 500; content 300 wide goes back to
    // 0.
    const int x = m_contentSize.x < remembered.x || m_contentSize.x <= client.x ? 0 : remembered.x;
    const int y = m_contentSize.y < remembered.y || m_contentSize.y <= client.y ? 0 : remembered.y;
    Scroll(x, y);
    Refresh();
    // Refresh only queues the paint, so the flag is already set when the painting runs.
    // PaintBackground draws no picture before that.
    m_bLaidOut = true;
}

void CSetScrollView::PaintBackground(wxDC& dc, const wxRect& rect) {
    const Settings& settings = ViewSettings();
    if (settings.nBackgroundMode == 2 && g_dibBackground.IsLoaded() && m_bLaidOut) {
        // In content coordinates: the picture moves with the content.
        DrawDib(dc, 0, 0, rect, g_dibBackground);
        return;
    }
    // Mode 0 takes the system's face colour. Every other case ends in light grey, including mode 2
    // while its picture is not loaded or the content not laid out.
    const wxColour colour = settings.nBackgroundMode == 0 ? FaceColour() : ToColour(kLightGrey);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

void CSetScrollView::OnDraw(wxDC& paint) {
    wxRect box = GetUpdateRegion().GetBox();
    // With no update region the whole client area is drawn. If that is empty too there is nothing
    // to do, and a bitmap of zero size could not be created.
    if (box.IsEmpty()) box = GetClientRect();
    if (box.IsEmpty()) return;
    // The update box in content coordinates; the bitmap covers it alone.
    DrawScreenPass(paint, wxRect(CalcUnscrolledPosition(box.GetTopLeft()), box.GetSize()));
}

void CSetScrollView::DrawScreenPass(wxDC& target, const wxRect& rect) {
    // Without an alpha channel, so that the copy covers what lies below.
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    // Shifts content coordinates into the small bitmap: for a rect that starts at y 500, content
    // at 560 lands on row 60. The background and DrawContent can then use the same coordinates as
    // the layout.
    memory.SetDeviceOrigin(-rect.x, -rect.y);
    PaintBackground(memory, rect);
    DRAWCONTEXT ctx = NewContext(memory, FontFromLogFont(ViewSettings().logFont), Pass::Screen);
    // Bounds the pass to the box; DrawContent stops at the first block that starts at or below its
    // bottom.
    ctx.rcClip = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    memory.SetTextForeground(ToColour(ViewSettings().crText));
    memory.SetTextBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    memory.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawContent(memory, ctx, Pass::Screen);
    // The bitmap has to leave the memory context before another context draws it.
    memory.SelectObject(wxNullBitmap);
    target.DrawBitmap(bitmap, rect.x, rect.y);
}

// ---- Printing ----------------------------------------------------------------------

wxPrintout* CSetScrollView::CreatePrintout() {
    // Ownership passes to the caller: OnPrintCommand holds the printout in a unique_ptr, the
    // preview takes over both of its own.
    return new CSetScrollPrintout(this, wxString::FromUTF8(Doc().GetDocTitle()));
}

void CSetScrollView::BeginPrinting(wxDC& dc, double printerScale) {
    // The scale comes first, so that line height and page height below are in screen-sized units
    // and can be compared with m_contentSize.
    dc.SetUserScale(printerScale, printerScale);
    m_fontPrint = FontFromLogFont(ViewSettings().logFont);
    dc.SetFont(m_fontPrint);
    m_nPrintLineHeight = LineHeight(dc);
    const int pageHeight = dc.DeviceToLogicalYRel(dc.GetSize().y);
    // A page too small for its header and footer still prints, a band at a
    // time, instead of dividing by nothing.
    m_nPageHeight = std::max(1, pageHeight - 3 * m_nPrintLineHeight);
    // Uses the size from the last LayOut. With bands of 1052, a content height of 2500 gives 2500
    // / 1052 + 1 = 3 pages.
    m_nPrintPages = m_contentSize.y / m_nPageHeight + 1;
}

std::string CSetScrollView::PrintHeader() {
    ISetListDocument& doc = Doc();
    const int mode = doc.GetListMode();
    const bool consumption = doc.ShowsConsumption();
    std::string header;
    if (mode == static_cast<int>(SetListKind::Programs)) {
        const int sel = doc.GetSelection(SetListKind::Programs);
        if (sel >= 1) {
            header = Text(program_text::kProgram);
            // If the selected program can't be read, the header is the bare word without a name.
            if (const std::optional<CProgram> program = doc.ReadProgram(static_cast<WORD>(sel)))
                header += ": " + program->m_strName;
        }
    } else if (mode == static_cast<int>(SetListKind::Groups)) {
        const int sel = doc.GetSelection(SetListKind::Groups);
        std::string name;
        if (sel < 1)
            header = Text(kIdsAllRooms);
        else if (doc.ReadGroup(static_cast<WORD>(sel), &name, nullptr))
            header = Text(status_text::kGroup) + ": " + name;
        else
            header = Text(status_text::kGroup);
        if (consumption) header += " - " + Text(status_text::kConsumption);
    } else {
        const int sel = doc.GetSelection(SetListKind::Rooms);
        if (sel >= 0) {
            header = Text(kIdsRoom) + ": " + doc.GetRoomName(sel);
        } else {
            header = Text(kIdsAllRooms);
            if (consumption) header += " - " + Text(status_text::kConsumption);
        }
    }
    // Reached in the program list with nothing selected: the document's title stands in.
    if (header.empty()) header = doc.GetDocTitle();
    const SYSTEMTIME t = platform::GetLocalTime();
    return header + wxString::Format("  (%d:%02d  %d.%d.%d)", t.wHour, t.wMinute, t.wDay, t.wMonth, t.wYear)
                        .ToStdString(wxConvUTF8);
}

void CSetScrollView::PrintPage(wxDC& dc, int page, double printerScale) {
    // Scale, origins and font are set for each page anew, as this method moves the origin itself
    // and may be handed another device context. Header, rule and page number are placed in page
    // coordinates before the origin moves to the content.
    dc.SetUserScale(printerScale, printerScale);
    dc.SetLogicalOrigin(0, 0);
    dc.SetDeviceOrigin(0, 0);
    dc.SetFont(m_fontPrint);
    const int lh = m_nPrintLineHeight;
    const wxSize pageSize = wxSize(dc.DeviceToLogicalXRel(dc.GetSize().x), dc.DeviceToLogicalYRel(dc.GetSize().y));
    dc.SetTextForeground(ToColour(ViewSettings().crText));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString header = wxString::FromUTF8(PrintHeader());
    dc.DrawText(header, (pageSize.x - dc.GetTextExtent(header).x) / 2, 0);
    dc.SetPen(wxPen(ToColour(ViewSettings().crText), 1));
    dc.DrawLine(0, lh * 5 / 4, pageSize.x, lh * 5 / 4);
    if (m_nPrintPages > 1) {
        const wxString number = wxString::Format(wxString::FromUTF8(Text(kIdsPageNumber)), page);
        dc.DrawText(number, (pageSize.x - dc.GetTextExtent(number).x) / 2, pageSize.y - lh);
    }
    // The content starts below the header; the first band of a later page
    // moves the viewport to itself.
    dc.SetLogicalOrigin(0, -(3 * lh / 2) - (page > 1 ? lh / 2 : 0));
    // Pages count from 1 in the printout, from 0 in the drawing context. It must be set before
    // NewContext, which copies it.
    m_nPrintPage = page - 1;
    DRAWCONTEXT ctx = NewContext(dc, m_fontPrint, Pass::Print);
    // Only the first page knows its band from the start. Later ones begin with an empty band, and
    // the walk goes through the whole content from the top to find where theirs begins.
    ctx.rcClip = {0, 0, 0, m_nPrintPage == 0 ? m_nPageHeight : 0};
    DrawContent(dc, ctx, Pass::Print);
    dc.SetLogicalOrigin(0, 0);
    dc.SetDeviceOrigin(0, 0);
}

// PrintPage needs BeginPrinting again after this, since the font is gone.
void CSetScrollView::EndPrinting() { m_fontPrint = wxFont(); }

void CSetScrollView::OnPrintCommand(wxCommandEvent& event) {
    wxPrinter printer;
    std::unique_ptr<wxPrintout> printout(CreatePrintout());
    // The print dialog appears for the print command only; direct print goes straight to the
    // printer.
    printer.Print(this, printout.get(), event.GetId() == WxId(ID_FILE_PRINT));
}

void CSetScrollView::OnPreviewCommand(wxCommandEvent&) {
    // One printout is for display, the other for printing from the preview window. The preview
    // owns both, so deleting it on failure frees them as well.
    auto* preview = new wxPrintPreview(CreatePrintout(), CreatePrintout());
    if (!preview->IsOk()) {
        delete preview;
        return;
    }
    // The frame takes over the preview and lives on after this method returns.
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(this), wxString::FromUTF8(Doc().GetDocTitle()));
    frame->Initialize();
    frame->Show();
}

// ---- Export ------------------------------------------------------------------------

std::string CSetScrollView::ProposedExportName() {
    ISetListDocument& doc = Doc();
    const int mode = doc.GetListMode();
    std::string name;
    if (mode == static_cast<int>(SetListKind::Programs)) {
        name = Text(program_text::kProgram);
    } else if (mode == static_cast<int>(SetListKind::Rooms) && doc.GetSelection(SetListKind::Rooms) >= 0) {
        name = Text(kIdsRoom);
    } else {
        // Only a selected group gives the group name. Rooms or groups without a selection are
        // proposed as all rooms, followed by consumption or temperature.
        const bool group = mode == static_cast<int>(SetListKind::Groups) && doc.GetSelection(SetListKind::Groups) >= 1;
        name = Text(group ? status_text::kGroup : kIdsAllRooms) + "-" +
               Text(doc.ShowsConsumption() ? status_text::kConsumption : program_text::kTemperature);
    }
    return name + ".txt";
}

// Chooses by mode and selection as DrawContent does, but writes no week table and no group's daily
// program. Without a readable program or unit the text is empty.
std::string CSetScrollView::ExportContent() {
    ISetListDocument& doc = Doc();
    const int mode = doc.GetListMode();
    const bool consumption = doc.ShowsConsumption();
    if (mode == static_cast<int>(SetListKind::Programs)) {
        const int sel = doc.GetSelection(SetListKind::Programs);
        const std::optional<CProgram> program = sel >= 1 ? doc.ReadProgram(static_cast<WORD>(sel)) : std::nullopt;
        return program ? ExportProgramText(*program) : std::string();
    }
    std::string text;
    std::optional<UnitStatusSnapshot> status;
    const int selRoom = doc.GetSelection(SetListKind::Rooms);
    if (mode != static_cast<int>(SetListKind::Groups) && selRoom >= 0) {
        const SetRoomDrawing room = doc.ReadRoomDrawing(selRoom);
        StatusRecord record;
        const bool haveRecord = room.unitFound && ProgramRecordOf(room.programInForce, &record);
        // The selection is split as in DrawContent. A unit without a snapshot adds nothing here,
        // whereas the drawing keeps a place for it.
        if (doc.ReadUnitStatus(selRoom >> 16, &status) && status)
            text += ExportStatusText(*status, (selRoom & 0x1F) + 1, consumption, haveRecord ? &record : nullptr);
        return text;
    }
    const bool groups = mode == static_cast<int>(SetListKind::Groups);
    const int selGroup = doc.GetSelection(SetListKind::Groups);
    StatusRecord group;
    // A negative selection becomes key 0; haveGroup requires at least 1, so that key is not looked
    // up.
    group.key = static_cast<WORD>(std::max(selGroup, 0));
    const bool haveGroup = groups && selGroup >= 1 && doc.ReadGroup(group.key, &group.name, nullptr);
    const int sel = groups ? doc.GetGroupDrawSelection() : 0;
    // The loop ends at the first position past the list and skips units without a snapshot. Unlike
    // in the drawing, each exported unit receives the group's record.
    for (int position = 0; doc.ReadUnitStatus(position, &status); ++position)
        if (status) text += ExportStatusText(*status, sel, consumption, haveGroup ? &group : nullptr);
    return text;
}

void CSetScrollView::OnExportCommand(wxCommandEvent&) {
    std::string path = ProposedExportName();
    std::unique_ptr<platform::AtomicFileWriter> file = OpenExportFile(this, &path);
    // Without an opened file nothing is read from the document and no message is shown from here.
    if (!file) return;
    // A write that failed is not left standing as a finished export.
    if (!file->Write(ExportContent()) || !file->Commit()) MessageBoxTimed(this, kIdsExportFailed, kIdsError, MB_ICONEXCLAMATION, 0);
}

// ---- Messages of the application --------------------------------------------------

void CSetScrollView::OnAppMessage(CAppMessageEvent& event) {
    // The client messages go to the document and stop here. A link-down message does so only when
    // RelaysLinkDown agrees; otherwise Skip passes it on to further handlers, as it does for
    // unknown messages.
    switch (event.GetMessage()) {
        case WM_NET_CLIENT_COUNT: Doc().SetClientCount(static_cast<WORD>(event.GetWParam())); break;
        case WM_NET_CLIENT_CONNECTED: Doc().OnClientConnected(static_cast<WORD>(event.GetWParam())); break;
        case WM_LINK_DOWN:
            if (!RelaysLinkDown()) event.Skip();
            else
                Doc().OnLinkDownMessage(static_cast<DWORD>(event.GetWParam()), static_cast<DWORD>(event.GetLParam()));
            break;
        default: event.Skip(); break;
    }
}
