/*
 * Edits programs made of three-byte segments through fields, toggles and a graph that can be split
 * and dragged. CSegmentEditor does the common work and leaves each segment's first byte to its
 * subclasses, while m_edit keeps the type, the split state and the drag. A press stores the fields
 * first and then changes the bytes through m_edit; moves repaint only the graph, and the release
 * or a lost capture brings the fields up to date. Subclass constructors call CreateSegmentEditor
 * before UpdateData(false), which needs the graph.
 */
#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdio>

#include "config/gui/programs/program_editor.h"
#include "config/gui/programs/program_graph.h"
#include "foundation/gui/resource_bitmap.h"
#include "platform/number_format.h"
#include "res/string_table.h"

namespace {

enum : UINT { IDS_TIP_SEGMENT_VALUE = 10069, IDS_SWITCH_ON = 58166, IDS_SWITCH_OFF = 58167 };

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

std::string TimeText(const GraphPoint& p) {
    char text[16];
    // Hour 7 and minute 5 give "7:05 - ".
    std::snprintf(text, sizeof text, "%d:%02d - ", p.hour, p.minute);
    return text;
}

// The split cursor: bitmap 167, its top-left colour transparent, its hot
// spot in the middle.
const wxCursor& SplitCursor() {
    // Built on first use and then shared; if the bitmap cannot be loaded, a plain cross takes its
    // place.
    static const wxCursor cursor = [] {
        wxImage image = LoadResourceBitmap(CSegmentEditor::IDC_SPLIT_CURSOR).ConvertToImage();
        if (!image.IsOk()) return wxCursor(wxCURSOR_CROSS);
        image.SetMaskColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
        return wxCursor(image);
    }();
    return cursor;
}

}  // namespace

// ---- CSegmentEditor ------------------------------------------------------------------

bool CSegmentEditor::CreateSegmentEditor(wxWindow* parent, const char* layout) {
    if (!CreateFromLayout(parent, layout, m_edit.Type())) return false;
    BindKillFocus(IDC_FIRST_END, kProgramSegments);
    Bind(wxEVT_TOGGLEBUTTON, &CSegmentEditor::OnSplitPeriod, this, IDC_SPLIT);
    m_pGraph->Bind(wxEVT_MOTION, &CSegmentEditor::OnMouseMove, this);
    m_pGraph->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        e.Skip();
        SetReading({});
    });
    m_pGraph->Bind(wxEVT_LEFT_DOWN, &CSegmentEditor::OnLButtonDown, this);
    // A second press soon after the first is a press like any other.
    m_pGraph->Bind(wxEVT_LEFT_DCLICK, &CSegmentEditor::OnLButtonDown, this);
    m_pGraph->Bind(wxEVT_LEFT_UP, &CSegmentEditor::OnLButtonUp, this);
    m_pGraph->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSegmentEditor::OnCaptureLost, this);
    return true;
}

void CSegmentEditor::UpdateData(bool store) {
    if (!m_pData) return;
    auto* split = dynamic_cast<wxToggleButton*>(FindWindow(IDC_SPLIT));
    if (store) {
        if (split) m_edit.m_bSplit = split->GetValue();
        // All ends are parsed before any is stored, because StoreSegmentEnds takes them together.
        TypedEnd ends[kProgramSegments];
        for (int i = 0; i < kProgramSegments; ++i)
            if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_END + i)))
                ends[i] = ParseSegmentEnd(field->GetValue().utf8_str());
        StoreSegmentEnds(m_pData, ends, EighthEndIs24());
        // Disabled segments are stored as well; their controls still hold what was last shown.
        for (int i = 0; i < kProgramSegments; ++i) StoreSegment(i);
        return;
    }
    if (split) split->SetValue(m_edit.m_bSplit);
    bool enabled = true;
    for (int i = 0; i < kProgramSegments; ++i) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_END + i))) {
            field->ChangeValue(FromUtf8(FormatSegmentEnd(m_pData, i)));
            // The eighth segment always ends at 24:00.
            field->Enable(enabled && i != kProgramSegments - 1);
            field->SetEditable(m_bEditable);
        }
        ShowSegment(i, enabled);
        // The segment that reaches 24:00 stays enabled and those after it are disabled: if segment
        // 2 ends there, 0 to 2 are open and 3 to 7 closed. The test therefore has to follow
        // ShowSegment.
        if (SegmentEndsAt24(m_pData, i)) enabled = false;
    }
    m_pGraph->SetProgram(m_edit.Type(), m_pData);
    if (split) split->Enable(SplitPossible(m_pData) && m_bEditable);
}

void CSegmentEditor::OnSplitPeriod(wxCommandEvent&) {
    // Storing copies the button's state into m_bSplit, so the reset must come after it; the last
    // UpdateData then lets a refused button spring back.
    UpdateData(true);
    if (!SplitPossible(m_pData) || !m_bEditable) m_edit.m_bSplit = false;
    UpdateData(false);
}

void CSegmentEditor::ShowCursor(const GraphPoint* p) {
    // A read-only editor shows the default cursor everywhere, as nothing on its graph can be
    // grabbed.
    if (!m_bEditable || !p) {
        m_pGraph->SetCursor(wxNullCursor);
        return;
    }
    switch (m_edit.CursorAt(m_pData, *p)) {
    case GraphCursor::Split: m_pGraph->SetCursor(SplitCursor()); break;
    case GraphCursor::SizeWestEast: m_pGraph->SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
    case GraphCursor::SizeNorthSouth: m_pGraph->SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
    case GraphCursor::Arrow: m_pGraph->SetCursor(wxNullCursor); break;
    }
}

void CSegmentEditor::OnMouseMove(wxMouseEvent& event) {
    if (!m_pData) return;
    GraphPoint p;
    // Outside the graph the drag is not advanced: the bytes keep the last position inside until
    // the pointer comes back or the button is released.
    const bool inside = PointAt(event, m_edit.Type(), &p);
    SetReading(inside ? ReadingText(p) : std::string());
    // The fields keep the old values until the drop.
    if (inside && m_edit.Move(m_pData, p)) m_pGraph->Refresh();
    ShowCursor(inside ? &p : nullptr);
}

void CSegmentEditor::OnLButtonDown(wxMouseEvent& event) {
    event.Skip();
    GraphPoint p;
    if (!m_bEditable || !m_pData || !PointAt(event, m_edit.Type(), &p)) return;
    // Text still being typed must reach the bytes first, or the UpdateData(false) after a change
    // would overwrite it.
    UpdateData(true);
    const bool changed = m_edit.Press(m_pData, p);
    // The capture brings moves and the release to the graph even when the pointer has left it;
    // HasCapture keeps it from being taken twice.
    if (m_edit.Dragging() != CSegmentGraphEdit::DRAG_NONE && !m_pGraph->HasCapture()) m_pGraph->CaptureMouse();
    if (changed) UpdateData(false);
    ShowCursor(&p);
}

void CSegmentEditor::OnLButtonUp(wxMouseEvent& event) {
    // A release without a drag has nothing to finish, and the fields already match the bytes.
    if (m_edit.Dragging() == CSegmentGraphEdit::DRAG_NONE) return;
    GraphPoint p;
    const bool inside = m_bEditable && PointAt(event, m_edit.Type(), &p);
    m_edit.Release(m_pData, inside, p);
    if (m_pGraph->HasCapture()) m_pGraph->ReleaseMouse();
    UpdateData(false);
}

// wxWidgets expects a window that captures the mouse to handle this event. The capture is already
// gone, so ReleaseMouse is not called; the drag is cancelled and the fields are shown from the
// bytes again.
void CSegmentEditor::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_edit.Cancel(m_pData);
    UpdateData(false);
}

// ---- CProgramPeriodsDlg --------------------------------------------------------------

CProgramPeriodsDlg::CProgramPeriodsDlg(wxWindow* parent, int type, BYTE* data, bool editable)
    : CSegmentEditor(data, editable, type) {
    CreateSegmentEditor(parent, "30724");
    BindKillFocus(IDC_FIRST_VALUE, kProgramSegments);
    UpdateData(false);
}

void CProgramPeriodsDlg::Point(BYTE* data, bool editable, int type) {
    CProgramEditor::Point(data, editable, type);
    // From here the type reaches the value format and the tooltip range, and with the next
    // UpdateData(false) the graph.
    m_edit.SetType(type);
}

void CProgramPeriodsDlg::ShowSegment(int i, bool enabled) {
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_VALUE + i));
    if (!field) return;
    // A segment takes three bytes with its value first: segment 2 has its value at byte 6, the
    // last one (index 7) at byte 21.
    field->ChangeValue(FromUtf8(FormatProgramValue(m_edit.Type(), m_pData[3 * i])));
    field->Enable(enabled);
    field->SetEditable(m_bEditable);
    // The range in the tooltip follows the shown type.
    field->SetToolTip(FromUtf8(std::string(res::LoadString(IDS_TIP_SEGMENT_VALUE)) + ProgramRangeSuffix(m_edit.Type())));
}

void CProgramPeriodsDlg::StoreSegment(int i) {
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_VALUE + i)))
        m_pData[3 * i] =
            ParseClampedProgramValue(field->GetValue().utf8_str(), m_edit.Type(), platform::UserDecimalSeparator());
}

std::string CProgramPeriodsDlg::ReadingText(const GraphPoint& p) const {
    return TimeText(p) + FormatProgramValue(m_edit.Type(), p.value) + "\u00B0C";
}

// ---- CProgramSwitchDlg ---------------------------------------------------------------

CProgramSwitchDlg::CProgramSwitchDlg(wxWindow* parent, BYTE* data, bool editable)
    : CSegmentEditor(data, editable, PROGTYPE_SWITCH) {
    CreateSegmentEditor(parent, "30725");
    // A state toggle stores at once, as a field does when it is left.
    for (int i = 0; i < kProgramSegments; ++i)
        Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) {
            // Storing first gives ShowSegment the new state, from which it takes the button's
            // label.
            UpdateData(true);
            UpdateData(false);
        }, IDC_FIRST_STATE + i);
    UpdateData(false);
}

void CProgramSwitchDlg::ShowSegment(int i, bool enabled) {
    auto* state = dynamic_cast<wxToggleButton*>(FindWindow(IDC_FIRST_STATE + i));
    if (!state) return;
    // Any byte other than kSwitchOn is shown as off, and the next store then writes kSwitchOff.
    const bool on = m_pData[3 * i] == kSwitchOn;
    state->SetValue(on);
    state->SetLabel(FromUtf8(std::string(res::LoadString(on ? IDS_SWITCH_ON : IDS_SWITCH_OFF))));
    // A toggle button has no counterpart to SetEditable, so a read-only program disables it.
    state->Enable(enabled && m_bEditable);
}

void CProgramSwitchDlg::StoreSegment(int i) {
    if (auto* state = dynamic_cast<wxToggleButton*>(FindWindow(IDC_FIRST_STATE + i)))
        m_pData[3 * i] = state->GetValue() ? kSwitchOn : kSwitchOff;
}

std::string CProgramSwitchDlg::ReadingText(const GraphPoint& p) const {
    return TimeText(p) + std::string(res::LoadString(p.value == kSwitchOn ? IDS_SWITCH_ON : IDS_SWITCH_OFF));
}
