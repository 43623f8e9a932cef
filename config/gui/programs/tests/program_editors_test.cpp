// The program editors driven with the mouse and the keyboard.
#include <gtest/gtest.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <array>
#include <cstring>
#include <memory>

#include "config/gui/programs/program_editor.h"
#include "config/gui/programs/program_graph.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/gui/resource_bitmap.h"
#include "units/draw_geometry.h"
#include "units/tests/segment_program.h"

using frame_test::Pump;

using programtest::Bytes;
using programtest::Segments;

namespace {

// A text control is read by its value, other windows by their label, both as UTF-8 to match the
// Czech literals. A missing control gives an empty string instead of a failure.
std::string Text(wxWindow& editor, int id) {
    wxWindow* w = editor.FindWindow(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->GetValue().ToStdString(wxConvUTF8);
    return w ? w->GetLabel().ToStdString(wxConvUTF8) : std::string();
}

// The input is simulated at system level, so the frame must really be on the screen, and events
// have to be pumped after a step before its effect can be read.
class ProgramEditors : public testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(900, 420));
        frame->Show();
        Pump(50);
    }
    void TearDown() override {
        // A top-level window is not deleted at once by Destroy; pumping lets the deletion happen
        // before the next test opens its frame.
        frame->Destroy();
        Pump(20);
    }
    // The editor of the type over data, shown in the frame.
    CProgramEditor* Show(int type, Bytes& data) {
        // The editor works directly on the caller's bytes, so the tests read results from the
        // array without any saving step.
        CProgramEditor* editor = CreateProgramEditor(frame, type, data.data(), true);
        editor->SetPosition(wxPoint(0, 0));
        editor->SetSize(editor->GetBestSize());
        frame->Raise();
        Pump(150);
        return editor;
    }
    // The screen point of the graph where the pointer reads hour:minute and
    // the value.
    static wxPoint GraphPoint(CProgramEditor* editor, int hour, int minute, int value) {
        CProgramGraph* graph = editor->GetGraph();
        const wxSize size = graph->GetClientSize();
        const int type = graph->GetType();
        // Inverts PointToProgram by search, so the tests need no drawing geometry of their own: at
        // mid height it looks for a column that reads the wanted time, then goes down that column
        // for the value. If the value is not found there, the next matching column is tried.
        for (int x = 0; x <= size.x; ++x) {
            UINT h = 0, v = 0, m = 0;
            if (!PointToProgram(type, x, size.y / 2, size.x, size.y, &h, &v, &m)) continue;
            if (static_cast<int>(h) != hour || static_cast<int>(m) != minute) continue;
            for (int y = 0; y <= size.y; ++y)
                if (PointToProgram(type, x, y, size.x, size.y, &h, &v, &m) && static_cast<int>(v) == value)
                    return graph->ClientToScreen(wxPoint(x, y));
        }
        // The failure is recorded but the test runs on with the point (0, 0), so later failures in
        // the same test may only follow from this one.
        ADD_FAILURE() << "no graph point for " << hour << ":" << minute << " at " << value;
        return {};
    }
    void Click(const wxPoint& screen) {
        mouse.MouseMove(screen);
        Pump(30);
        mouse.MouseClick();
        Pump(60);
    }
    void ClickControl(wxWindow* editor, int id) {
        wxWindow* w = editor->FindWindow(id);
        // ASSERT in a helper leaves only the helper; the calling test goes on without the click.
        ASSERT_NE(w, nullptr) << id;
        Click(w->ClientToScreen(wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2)));
    }
    void Drag(const wxPoint& from, const wxPoint& via, const wxPoint& to) {
        mouse.MouseMove(from);
        Pump(30);
        mouse.MouseDown();
        Pump(30);
        // The pointer stops halfway, so the graph gets more than one move with the button held
        // down before the release.
        for (const wxPoint& p : {via, to}) {
            mouse.MouseMove(p);
            Pump(40);
        }
        mouse.MouseUp();
        Pump(60);
    }
    // Clicks into the field, replaces its text as typed and leaves it by Tab.
    void TypeInto(wxWindow* editor, int id, const char* text) {
        ClickControl(editor, id);
        // Selecting everything first makes the typed text replace the old content instead of being
        // inserted into it.
        mouse.Char('a', wxMOD_CONTROL);
        mouse.Text(text);
        Pump(30);
        // Leaving the field is what makes the editor take the text, correct it and write it to the
        // data.
        mouse.Char(WXK_TAB);
        Pump(80);
    }

    wxFrame* frame = nullptr;
    wxUIActionSimulator mouse;
};

}  // namespace

TEST_F(ProgramEditors, PeriodsEditorStoresTypedEndsAndValuesNormalised) {
    // A segment is three bytes: value, end hour, end minute. Fields 1115 to 1122 are the eight
    // ends, 1002 onwards the values, so data[4] and data[5] below are the second end.
    Bytes data = Segments({{100, 1, 0}, {100, 2, 0}, {100, 3, 0}, {100, 24, 0}});
    CProgramEditor* editor = Show(PROGTYPE_PERIODS, data);
    EXPECT_FALSE(editor->FindWindow(1122)->IsEnabled());  // the eighth end
    EXPECT_FALSE(editor->FindWindow(1119)->IsEnabled());  // behind the first 24:00
    TypeInto(editor, 1115, "6:00");
    // An end may not lie before the previous one: 5:00 after 6:00 is moved to 6:01, one minute
    // behind it.
    TypeInto(editor, 1116, "5:00");
    TypeInto(editor, 1117, "24:00");
    EXPECT_EQ(Text(*editor, 1115), "6:00");
    EXPECT_EQ(Text(*editor, 1116), "6:01");
    EXPECT_EQ(Text(*editor, 1117), "24:00");
    EXPECT_EQ(data[4], 6);
    EXPECT_EQ(data[5], 1);
    TypeInto(editor, 1117, "30:00");
    EXPECT_EQ(Text(*editor, 1117), "24:00");
    // Values are limited to the range in the tooltip: 40 becomes 30,5, stored as (30.5 - 5) * 10 =
    // 255, the largest byte, and 4 becomes 5,0, stored as 0.
    TypeInto(editor, 1002, "40");
    EXPECT_EQ(Text(*editor, 1002), "30,5");
    EXPECT_EQ(data[0], 255);
    TypeInto(editor, 1003, "4");
    EXPECT_EQ(Text(*editor, 1003), "5,0");
    EXPECT_EQ(data[3], 0);
    EXPECT_EQ(editor->FindWindow(1002)->GetToolTipText().ToStdString(wxConvUTF8),
              "Žádaná teplota v časovém úseku (5,0-30,5°C)");

    // The eighth end is stored as 24:00 whatever it held.
    Bytes full = Segments({{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 5, 0}, {1, 6, 0}, {1, 7, 0}, {1, 8, 0}});
    // Point moves the same editor to other bytes and another type, and UpdateData(false) then
    // fills the controls. Loading alone corrects nothing: the eighth end still reads 8:00 until
    // the first edit, and its hour is byte 7 * 3 + 1 = 22.
    editor->Point(full.data(), true, PROGTYPE_BOILER);
    editor->UpdateData(false);
    EXPECT_EQ(Text(*editor, 1122), "8:00");
    TypeInto(editor, 1115, "0:30");
    EXPECT_EQ(Text(*editor, 1122), "24:00");
    EXPECT_EQ(full[22], 24);
    EXPECT_EQ(editor->FindWindow(1002)->GetToolTipText().ToStdString(wxConvUTF8),
              "Žádaná teplota v časovém úseku (0-95°C)");
}

TEST_F(ProgramEditors, ArmedSplitCutsTheClickedSegmentAndReleasesTheToggle) {
    Bytes data = Segments({{130, 6, 0}, {160, 24, 0}});
    CProgramEditor* editor = Show(PROGTYPE_PERIODS, data);
    auto* split = dynamic_cast<wxToggleButton*>(editor->FindWindow(1147));
    ASSERT_TRUE(split && split->IsEnabled());
    ClickControl(editor, 1147);
    ASSERT_TRUE(split->GetValue());
    // Over the graph the pointer shows the split cursor, our bitmap 167.
    EXPECT_TRUE(LoadResourceBitmap(167).IsOk());
    mouse.MouseMove(GraphPoint(editor, 12, 0, 110));
    Pump(60);
    EXPECT_TRUE(editor->GetGraph()->GetCursor().IsOk());
    // The click at 12:00 cuts the segment from 6:00 to 24:00. The left part keeps 160, shown as
    // 21,0, and the right part takes the clicked height 110, shown as 16,0. One cut releases the
    // toggle.
    Click(GraphPoint(editor, 12, 0, 110));
    EXPECT_FALSE(split->GetValue());
    EXPECT_EQ(Text(*editor, 1115), "6:00");
    EXPECT_EQ(Text(*editor, 1116), "12:00");
    EXPECT_EQ(Text(*editor, 1117), "24:00");
    EXPECT_EQ(Text(*editor, 1002), "18,0");
    EXPECT_EQ(Text(*editor, 1003), "21,0");
    EXPECT_EQ(Text(*editor, 1004), "16,0");
}

TEST_F(ProgramEditors, DraggedEndsDropAtZeroOrGoBack) {
    Bytes data = Segments({{130, 6, 0}, {160, 12, 0}, {110, 24, 0}});
    CProgramEditor* editor = Show(PROGTYPE_PERIODS, data);
    // Past the next end: back where it was.
    Drag(GraphPoint(editor, 6, 0, 140), GraphPoint(editor, 9, 0, 140), GraphPoint(editor, 13, 0, 140));
    EXPECT_EQ(Text(*editor, 1115), "6:00");
    EXPECT_EQ(Text(*editor, 1116), "12:00");
    // To 0:00: the first segment is gone.
    Drag(GraphPoint(editor, 6, 0, 140), GraphPoint(editor, 3, 0, 140), GraphPoint(editor, 0, 0, 140));
    EXPECT_EQ(Text(*editor, 1115), "12:00");
    EXPECT_EQ(Text(*editor, 1116), "24:00");
    // The value went with its segment: the first one is now the former second, 160, which reads
    // 21,0.
    EXPECT_EQ(Text(*editor, 1002), "21,0");
}

TEST_F(ProgramEditors, HourlyEditorCarriesAValueOnlyIntoTheNextHour) {
    Bytes data{};
    data.fill(18);
    data[5] = 21;
    CProgramEditor* editor = Show(PROGTYPE_HOURS, data);
    EXPECT_EQ(editor->FindWindow(1002)->GetToolTipText().ToStdString(wxConvUTF8),
              "Žádaná teplota pro danou hodinu (5-32°C)");
    // By Tab.
    ClickControl(editor, 1007);
    mouse.Char(WXK_TAB);
    Pump(80);
    EXPECT_EQ(data[6], 21);
    EXPECT_EQ(Text(*editor, 1008), "21");
    // By click, from hour 5 and from hour 2.
    data[6] = 18;
    editor->UpdateData(false);
    ClickControl(editor, 1004);
    ClickControl(editor, 1008);
    EXPECT_EQ(data[6], 18);
    ClickControl(editor, 1007);
    ClickControl(editor, 1008);
    EXPECT_EQ(data[6], 21);
    // A click on the graph sets the hour's value.
    Click(GraphPoint(editor, 10, 0, 25));
    EXPECT_EQ(data[10], 25);
    EXPECT_EQ(Text(*editor, 1012), "25");
}

TEST_F(ProgramEditors, SwitchClickSetsTheStateByHeightAndTheCaptionFollows) {
    Bytes data = Segments({{kSwitchOff, 6, 0}, {kSwitchOff, 24, 0}});
    CProgramEditor* editor = Show(PROGTYPE_SWITCH, data);
    EXPECT_EQ(Text(*editor, 1124), "Vyp");
    // 3:00 lies in the first segment, which ends at 6:00. The height chooses the state, so a click
    // sets it rather than flips it; fields 1124 and 1125 show the states in data[0] and data[3].
    Click(GraphPoint(editor, 3, 0, kSwitchOn));
    EXPECT_EQ(data[0], kSwitchOn);
    EXPECT_EQ(Text(*editor, 1124), "Zap");
    Click(GraphPoint(editor, 3, 0, kSwitchOff));
    EXPECT_EQ(data[0], kSwitchOff);
    EXPECT_EQ(Text(*editor, 1124), "Vyp");
    // The state toggle itself.
    ClickControl(editor, 1125);
    EXPECT_EQ(data[3], kSwitchOn);
    EXPECT_EQ(Text(*editor, 1125), "Zap");
}

TEST_F(ProgramEditors, AReadOnlyEditorChangesNothing) {
    Bytes data = Segments({{130, 6, 0}, {160, 24, 0}});
    const Bytes before = data;
    CProgramEditor* editor = Show(PROGTYPE_PERIODS, data);
    // Show opens the editor for writing, so it is pointed at the same bytes again with false to
    // make it read-only.
    editor->Point(data.data(), false, PROGTYPE_PERIODS);
    editor->UpdateData(false);
    EXPECT_FALSE(editor->FindWindow(1147)->IsEnabled());
    // 9:00 is before the next end, 24:00, so only the read-only state stands in the way of this
    // drag. Comparing the whole array also shows that opening and reloading leave the bytes alone.
    Drag(GraphPoint(editor, 6, 0, 140), GraphPoint(editor, 8, 0, 140), GraphPoint(editor, 9, 0, 140));
    Click(GraphPoint(editor, 3, 0, 100));
    EXPECT_EQ(data, before);
}
