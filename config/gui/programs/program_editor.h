// The program editors: child panels over 24 program bytes that their host
// owns, one per data encoding (hourly values, periods of a room or boiler
// program, switch periods). Each shows the values in fields above a graph
// of the day that can be clicked and dragged. The host places an editor,
// may point it at other bytes at any time and then refreshes it.
#pragma once

#include <wx/panel.h>

#include "platform/win_types.h"
#include "units/program_editing.h"

class wxMouseEvent;
class wxStaticText;
class CProgramGraph;

class CProgramEditor : public wxPanel {
public:
    enum Kind { KIND_HOURS, KIND_PERIODS, KIND_SWITCH };
    enum : int { IDC_GRAPH = 1048, IDC_READING = 1050 };

    virtual Kind GetKind() const = 0;
    // Whether this editor shows programs of the type.
    bool FitsType(int type) const;
    // Points the editor at other bytes (type: periods editor only); the
    // caller refreshes it with UpdateData(false).
    virtual void Point(BYTE* data, bool editable, int type);
    // false: the fields show the bytes; true: the fields are stored into them.
    virtual void UpdateData(bool store) = 0;

    BYTE* GetData() const { return m_pData; }
    bool IsEditable() const { return m_bEditable; }
    CProgramGraph* GetGraph() const { return m_pGraph; }

protected:
    CProgramEditor(BYTE* data, bool editable) : m_pData(data), m_bEditable(editable) {}
    // Loads the layout, puts the graph in its place and binds what every
    // editor shares: the graph's drawing and the fields' kill-focus.
    bool CreateFromLayout(wxWindow* parent, const char* layout, int graphType);
    // Every change of a field is stored at once and shown normalised.
    void OnFieldKillFocus(wxFocusEvent& event);
    void BindKillFocus(int firstId, int count);
    void SetReading(const std::string& text);
    // The pointer on the graph; false outside it.
    bool PointAt(const wxMouseEvent& event, int type, GraphPoint* p) const;

    BYTE* m_pData;
    bool m_bEditable;
    CProgramGraph* m_pGraph = nullptr;
};

// Dialog 136: a value per hour.
class CProgramHoursDlg : public CProgramEditor {
public:
    enum : int { IDC_FIRST_HOUR = 1002 };
    CProgramHoursDlg(wxWindow* parent, BYTE* data, bool editable);
    Kind GetKind() const override { return KIND_HOURS; }
    void UpdateData(bool store) override;

private:
    void OnValueSetFocus(wxFocusEvent& event, int hour);
    void OnMouseMove(wxMouseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);

    // The hour whose field last received the focus; -1 none yet.
    int m_nLastHour = -1;
};

// What the periods and switch editors share: eight segments with their
// ends, the graph's split, grab and drag, and the split toggle.
class CSegmentEditor : public CProgramEditor {
public:
    enum : int { IDC_FIRST_END = 1115, IDC_SPLIT = 1147, IDC_SPLIT_CURSOR = 167 };
    void UpdateData(bool store) override;
    const CSegmentGraphEdit& GraphEdit() const { return m_edit; }

protected:
    CSegmentEditor(BYTE* data, bool editable, int type) : CProgramEditor(data, editable), m_edit(type) {}
    bool CreateSegmentEditor(wxWindow* parent, const char* layout);
    // The segment fields apart from the ends.
    virtual void ShowSegment(int i, bool enabled) = 0;
    virtual void StoreSegment(int i) = 0;
    virtual bool EighthEndIs24() const = 0;
    virtual std::string ReadingText(const GraphPoint& p) const = 0;

    CSegmentGraphEdit m_edit;

private:
    void OnSplitPeriod(wxCommandEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void ShowCursor(const GraphPoint* p);
};

// Dialog 30724: room and boiler periods, a value per segment.
class CProgramPeriodsDlg : public CSegmentEditor {
public:
    enum : int { IDC_FIRST_VALUE = 1002 };
    CProgramPeriodsDlg(wxWindow* parent, int type, BYTE* data, bool editable);
    Kind GetKind() const override { return KIND_PERIODS; }
    void Point(BYTE* data, bool editable, int type) override;

private:
    void ShowSegment(int i, bool enabled) override;
    void StoreSegment(int i) override;
    bool EighthEndIs24() const override { return true; }
    std::string ReadingText(const GraphPoint& p) const override;
};

// Dialog 30725: switch periods, a state per segment.
class CProgramSwitchDlg : public CSegmentEditor {
public:
    enum : int { IDC_FIRST_STATE = 1124 };
    CProgramSwitchDlg(wxWindow* parent, BYTE* data, bool editable);
    Kind GetKind() const override { return KIND_SWITCH; }

private:
    void ShowSegment(int i, bool enabled) override;
    void StoreSegment(int i) override;
    bool EighthEndIs24() const override { return false; }
    std::string ReadingText(const GraphPoint& p) const override;
};

// The editor of a program type (0 hourly, 1 and 2 periods, 3 switch) over
// data, shown; nullptr for any other type.
CProgramEditor* CreateProgramEditor(wxWindow* parent, int type, BYTE* data, bool editable);
