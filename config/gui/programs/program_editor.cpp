/*
 * Edits program bytes through text fields and a graph that share one buffer, and creates the
 * editor that suits a program type. UpdateData keeps both sides in step: true parses the fields
 * into m_pData, false formats the bytes back, and leaving a field does both in turn. Clicks on the
 * hourly graph write a byte directly and then update its field. In a constructor CreateFromLayout
 * has to come first, because the bindings and the first UpdateData(false) need the fields and the
 * graph.
 */
#include "config/gui/programs/program_editor.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>

#include "config/gui/programs/program_graph.h"
#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "platform/number_format.h"
#include "res/string_table.h"
#include "units/draw_geometry.h"

namespace {

enum : UINT { IDS_TIP_HOUR_VALUE = 10058, IDS_TIP_GRAPH = 10060, IDS_TIP_READING = 10059 };

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

}  // namespace

// The periods editor serves two types, so a host can go from PROGTYPE_PERIODS to PROGTYPE_BOILER
// without building a new panel.
bool CProgramEditor::FitsType(int type) const {
    switch (GetKind()) {
    case KIND_HOURS: return type == PROGTYPE_HOURS;
    case KIND_PERIODS: return type == PROGTYPE_PERIODS || type == PROGTYPE_BOILER;
    case KIND_SWITCH: return type == PROGTYPE_SWITCH;
    }
    return false;
}

void CProgramEditor::Point(BYTE* data, bool editable, int type) {
    (void)type;
    m_pData = data;
    m_bEditable = editable;
    // The graph has its own pointer and would go on drawing the old bytes. Its type is left alone
    // here; CSegmentEditor::UpdateData(false) sets it.
    if (m_pGraph) m_pGraph->SetProgram(m_pGraph->GetType(), data);
}

bool CProgramEditor::CreateFromLayout(wxWindow* parent, const char* layout, int graphType) {
    LoadEmbeddedDialogLayouts();
    if (!wxXmlResource::Get()->LoadPanel(this, parent, layout)) return false;
    m_pGraph = new CProgramGraph(this, IDC_GRAPH, graphType, m_pData);
    // The placeholder in the layout is found by the id written as text, "1048"; the graph must
    // exist before it can take that place.
    wxXmlResource::Get()->AttachUnknownControl(wxString::Format("%d", static_cast<int>(IDC_GRAPH)), m_pGraph, this);
    ApplyStringTableTexts(this);
    AddToolTipRect(m_pGraph, IDS_TIP_GRAPH);
    if (wxWindow* reading = FindWindow(IDC_READING)) AddToolTipRect(reading, IDS_TIP_READING);
    Fit();
    return true;
}

// Takes consecutive ids: 1115 with a count of 8 covers 1115 to 1122. An id without a window is
// skipped.
void CProgramEditor::BindKillFocus(int firstId, int count) {
    for (int id = firstId; id < firstId + count; ++id)
        if (wxWindow* field = FindWindow(id)) field->Bind(wxEVT_KILL_FOCUS, &CProgramEditor::OnFieldKillFocus, this);
}

void CProgramEditor::OnFieldKillFocus(wxFocusEvent& event) {
    event.Skip();
    // A field can lose the focus while the panel is being destroyed, when its siblings may already
    // be gone.
    if (IsBeingDeleted() || !m_pData) return;
    UpdateData(true);
    UpdateData(false);
}

void CProgramEditor::SetReading(const std::string& text) {
    if (auto* reading = dynamic_cast<wxStaticText*>(FindWindow(IDC_READING))) {
        const wxString label = FromUtf8(text);
        // Mouse moves come often, so a label that has not changed is not set again, which saves
        // repaints.
        if (reading->GetLabel() != label) reading->SetLabel(label);
    }
}

// The event must come from the graph itself, since its coordinates are measured against the
// graph's client size. On false *p is left untouched.
bool CProgramEditor::PointAt(const wxMouseEvent& event, int type, GraphPoint* p) const {
    const wxSize size = m_pGraph->GetClientSize();
    UINT hour = 0, value = 0, minute = 0;
    if (!PointToProgram(type, event.GetX(), event.GetY(), size.x, size.y, &hour, &value, &minute)) return false;
    p->hour = static_cast<int>(hour);
    p->minute = static_cast<int>(minute);
    p->value = static_cast<BYTE>(value);
    return true;
}

// ---- CProgramHoursDlg ---------------------------------------------------------------

CProgramHoursDlg::CProgramHoursDlg(wxWindow* parent, BYTE* data, bool editable) : CProgramEditor(data, editable) {
    CreateFromLayout(parent, "136", PROGTYPE_HOURS);
    const wxString tip = FromUtf8(std::string(res::LoadString(IDS_TIP_HOUR_VALUE)) + ProgramRangeSuffix(PROGTYPE_HOURS));
    for (int h = 0; h < kProgramBytes; ++h) {
        wxWindow* field = FindWindow(IDC_FIRST_HOUR + h);
        if (!field) continue;
        field->SetToolTip(tip);
        field->Bind(wxEVT_KILL_FOCUS, &CProgramHoursDlg::OnFieldKillFocus, this);
        // One handler serves all the fields, so each binding captures the hour it stands for.
        field->Bind(wxEVT_SET_FOCUS, [this, h](wxFocusEvent& e) { OnValueSetFocus(e, h); });
    }
    m_pGraph->Bind(wxEVT_MOTION, &CProgramHoursDlg::OnMouseMove, this);
    m_pGraph->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { SetReading({}); });
    m_pGraph->Bind(wxEVT_LEFT_DOWN, &CProgramHoursDlg::OnLButtonDown, this);
    // A second click soon after the first is a click like any other.
    m_pGraph->Bind(wxEVT_LEFT_DCLICK, &CProgramHoursDlg::OnLButtonDown, this);
    UpdateData(false);
}

void CProgramHoursDlg::UpdateData(bool store) {
    if (!m_pData) return;
    for (int h = 0; h < kProgramBytes; ++h) {
        auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_HOUR + h));
        if (!field) continue;
        if (store) {
            m_pData[h] = ParseClampedProgramValue(field->GetValue().utf8_str(), PROGTYPE_HOURS,
                                                  platform::UserDecimalSeparator());
        } else {
            field->ChangeValue(FromUtf8(FormatProgramValue(PROGTYPE_HOURS, m_pData[h])));
            field->SetEditable(m_bEditable);
        }
    }
    if (!store) m_pGraph->Refresh();
}

void CProgramHoursDlg::OnValueSetFocus(wxFocusEvent& event, int hour) {
    event.Skip();
    if (!m_pData) return;
    // Only a step to the next hour may carry a value: 5 to 6 qualifies, 5 to 9 or back to 4 does
    // not. The test for >= 0 is needed because a first focus on hour 0 would otherwise match -1 +
    // 1.
    if (m_nLastHour >= 0 && hour == m_nLastHour + 1 && m_bEditable) {
        // The field left last may not have been stored yet when the focus
        // events come in the other order.
        UpdateData(true);
        // On true the new hour's field is rewritten from its byte and selected, so that typing
        // replaces the value.
        if (CarryHourOnFocus(m_pData, m_nLastHour, hour, m_bEditable)) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_HOUR + hour))) {
                field->ChangeValue(FromUtf8(FormatProgramValue(PROGTYPE_HOURS, m_pData[hour])));
                field->SelectAll();
                field->ShowPosition(0);
            }
            m_pGraph->Refresh();
        }
    }
    m_nLastHour = hour;
}

void CProgramHoursDlg::OnMouseMove(wxMouseEvent& event) {
    GraphPoint p;
    if (!PointAt(event, PROGTYPE_HOURS, &p)) {
        SetReading({});
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%dh - %d\u00B0C", std::min(p.hour, 23), p.value);
    SetReading(text);
}

void CProgramHoursDlg::OnLButtonDown(wxMouseEvent& event) {
    event.Skip();
    GraphPoint p;
    if (!m_bEditable || !m_pData || !PointAt(event, PROGTYPE_HOURS, &p)) return;
    // The last byte has index 23; a point reported as hour 24 goes there instead of past the end
    // of the 24 bytes.
    const int hour = std::min(p.hour, 23);
    m_pData[hour] = p.value;
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_FIRST_HOUR + hour)))
        field->ChangeValue(wxString::Format("%i", static_cast<int>(p.value)));
    m_pGraph->Refresh();
}

// ---- Factory ------------------------------------------------------------------------

CProgramEditor* CreateProgramEditor(wxWindow* parent, int type, BYTE* data, bool editable) {
    // The parent window owns the new panel. Hosts must accept nullptr, which leaves them without
    // an editor.
    switch (type) {
    case PROGTYPE_HOURS: return new CProgramHoursDlg(parent, data, editable);
    case PROGTYPE_PERIODS:
    case PROGTYPE_BOILER: return new CProgramPeriodsDlg(parent, type, data, editable);
    case PROGTYPE_SWITCH: return new CProgramSwitchDlg(parent, data, editable);
    default: return nullptr;
    }
}
