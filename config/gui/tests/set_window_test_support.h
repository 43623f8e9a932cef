// Set windows as the program opens them: the main frame, the document
// manager with the set templates, the settings of the run, and sets of
// either family filled with a few units, groups and programs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <cstdlib>
#include <string>

#include "config/g_kavrel_set_doc.h"
#include "config/gui/set_child_frame.h"
#include "config/gui/set_document.h"
#include "config/gui/set_view.h"
#include "config/kavrel_set_doc.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/settings/settings.h"
#include "platform/program_folder.h"
#include "views/set_drawing_pane.h"
#include "views/room_lists.h"
#include "views/set_list_view.h"

namespace set_window_test {

using namespace frame_test;

enum Family { kG = 0, kOlder = 1 };

class SetWindowTest : public ::testing::Test, public IAppHost {
protected:
    Settings& GetSettings() override { return settings; }

    void SetUp() override {
        char tmpl[] = "/tmp/zolvanta-setwin-XXXXXX";
        folder = mkdtemp(tmpl);
        platform::SetProgramFolder(folder);
        SetAppHost(this);
        ASSERT_TRUE(window.Open(wxPoint(0, 0), wxSize(1000, 700)));
        frame = window.frame;
        manager = window.manager;
        RegisterSetDocumentTemplates(*manager);
        Pump(100);
    }
    void TearDown() override {
        window.Close();
        SetAppHost(nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Sizes the main frame so that a maximised window's client area has
    // the size.
    void SizeClientArea(wxSize size) { frame_test::SizeClientArea(frame, size); }
    wxDocTemplate* Template(int i) { return static_cast<wxDocTemplate*>(manager->GetTemplates().Item(i)->GetData()); }

    CSetChildFrameBase* OpenSet(Family family) {
        wxDocument* doc = Template(family)->CreateDocument(wxEmptyString, wxDOC_NEW);
        if (!doc || !doc->OnNewDocument()) return nullptr;
        document = dynamic_cast<CSetDocAdapter*>(doc);
        Pump(50);
        auto* view = dynamic_cast<CSetView*>(doc->GetFirstView());
        return view ? view->GetSetFrame() : nullptr;
    }

    // Units with rooms that run their own program from slot 1, announced
    // as the unit-list dialog announces them.
    void AddUnits(int count, int rooms) {
        for (int i = 0; i < count; ++i) {
            if (auto* g = dynamic_cast<CGSetDocAdapter*>(document))
                g->Set().AddUnit(0xFFFF, PrepareUnit(new CGControlUnit, i, rooms));
            else
                static_cast<CKSetDocAdapter*>(document)->Set().AddUnit(0xFFFF, PrepareUnit(new CControlUnit, i, rooms));
        }
        document->UpdateAllViews(HINT_ROOMS);
    }
    template <typename Unit>
    static Unit* PrepareUnit(Unit* unit, int i, int rooms) {
        unit->m_wAddress = static_cast<WORD>(i + 1);
        unit->m_strName = "Jednotka " + std::to_string(i + 1);
        unit->m_awSlotIds[0] = 0;
        for (int r = 0; r < rooms; ++r)
            for (int d = 0; d < 7; ++d) Week(*unit)[r][d] = 1;
        SetRoomCount(*unit, rooms);
        return unit;
    }
    static auto& Week(CGControlUnit& u) { return u.m_aaWeek; }
    static auto& Week(CControlUnit& u) { return u.m_abWeek; }
    static void SetRoomCount(CGControlUnit& u, int n) { u.m_wDeviceCount = static_cast<WORD>(n); }
    static void SetRoomCount(CControlUnit& u, int n) { u.m_wRoomCount = static_cast<WORD>(n); }

    // The texts of a list's first column, top to bottom.
    static std::vector<wxString> Names(CSetListView* list) {
        std::vector<wxString> names;
        for (long row = 0; row < list->GetItemCount(); ++row) names.push_back(list->GetItemText(row));
        return names;
    }
    // The middle of a row's label, in screen coordinates.
    static wxPoint RowPoint(CSetListView* list, long row, int dx = 30) {
        wxRect rect;
        list->GetItemRect(row, rect, wxLIST_RECT_BOUNDS);
        return list->ClientToScreen(wxPoint(rect.x + dx, rect.y + rect.height / 2));
    }
    // The middle of a column's header, in screen coordinates.
    static wxPoint HeaderPoint(CSetListView* list, int column) {
        int x = 0;
        for (int c = 0; c < column; ++c) x += list->GetColumnWidth(c);
        return list->ClientToScreen(wxPoint(x + list->GetColumnWidth(column) / 2, 8));
    }

    // Clicks the button of the next modal box whose label holds the text, as
    // soon as the box is up.
    void AnswerNextBox(const wxString& label) { frame_test::AnswerNextBox(presser, label); }

    std::string folder;
    Settings settings;
    wxTimer presser;
    DocumentFrame window;
    CMainFrame* frame = nullptr;
    wxDocManager* manager = nullptr;
    CSetDocAdapter* document = nullptr;
};

}  // namespace set_window_test
