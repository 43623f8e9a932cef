// Archive windows as the program opens them: the main frame, the document
// manager with the archive template, the settings of the run, a program
// folder with monthly files, and an application stand-in that lists the
// folder, reloads documents in place and deletes monthly files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/data_files.h"
#include "archive/gui/arch_child_frame.h"
#include "archive/gui/arch_document.h"
#include "archive/gui/arch_graph_view.h"
#include "archive/gui/arch_select_view.h"
#include "archive/gui/arch_window_host.h"
#include "archive/tests/archive_test_files.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/settings/settings.h"

namespace arch_window_test {

using namespace frame_test;

// The fixture is both hosts itself: SetUp installs it, so the windows under test get their
// settings, data-file lists and opened documents from its members. Tests write a month with
// WriteMonth, show it with Open and then act through Command, Press or OnNextDialog.
class ArchWindowTest : public ::testing::Test, public IAppHost, public IArchWindowHost {
protected:
    // IAppHost
    Settings& GetSettings() override { return settings; }
    // IArchWindowHost
    const CDataFileLists& DataFiles() override { return lists; }
    IUnitNames* UnitNames() override { return &names; }
    bool IsNetworkClient() override { return false; }
    wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind, const std::string& replacePath,
                                   bool) override {
        // Logged before the kind is looked at, so a test also sees the requests that are then
        // refused with nullptr.
        opened.push_back(kind + " " + path);
        if (kind != "KavrelArchive") return nullptr;
        for (wxDocument* doc : manager->GetDocumentsVector()) {
            // An empty replacePath skips each document, so the request ends in OpenNew. Otherwise
            // the document showing that file loads the new path in place and keeps its windows.
            if (replacePath.empty() || doc->GetFilename() != wxString::FromUTF8(replacePath)) continue;
            if (!doc->OnOpenDocument(wxString::FromUTF8(path))) return nullptr;
            return doc;
        }
        return OpenNew(path);
    }
    // As the application opens a file of the kind.
    wxDocument* OpenNew(const std::string& path) {
        // Takes the first template of the manager, so SetUp must have registered the archive
        // template before.
        auto* t = static_cast<wxDocTemplate*>(manager->GetTemplates().GetFirst()->GetData());
        wxDocument* doc = t->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        // CreateDocument on the template only makes the document and its view; the file is read
        // here. On failure the document goes away with its last view, so doc must not be used
        // after DeleteAllViews.
        if (doc && !doc->OnOpenDocument(wxString::FromUTF8(path))) {
            doc->DeleteAllViews();
            return nullptr;
        }
        return doc;
    }
    bool DeleteDataFile(int mode, const std::string& configName, WORD year, WORD month) override {
        char name[64];
        // Two digits each for year and month: mode 0 with December 2008 gives ".0812.kaf", another
        // mode ".0812.kef".
        std::snprintf(name, sizeof name, ".%02d%02d.%s", year % 100, month, mode == 0 ? "kaf" : "kef");
        const bool deleted = std::filesystem::remove(data.Data(configName + name));
        lists.Scan(DataFolder());
        return deleted;
    }

    std::string DataFolder() const { return std::filesystem::path(data.Data("x")).parent_path().string(); }

    void SetUp() override {
        // The hosts are in place before the first window exists, and TearDown clears them only
        // after the frame is destroyed.
        SetAppHost(this);
        SetArchWindowHost(this);
        settings.nArchGraph1Kind = ARCHKIND_ACTUAL;
        settings.nArchGraph2Kind = ARCHKIND_REQUIRED;
        settings.nArchWindow = 1440;
        settings.bArchSyncScroll = TRUE;
        frame = CreateDocumentFrame(&manager);
        ASSERT_NE(frame, nullptr);
        RegisterArchiveDocumentTemplate(*manager);
        Pump(100);
    }
    void TearDown() override {
        // A timer still polling for a dialog must not fire while the windows are being taken down.
        presser.Stop();
        DestroyDocumentFrame(frame, manager);
        SetArchWindowHost(nullptr);
        SetAppHost(nullptr);
    }

    void SizeClientArea(wxSize size) { frame_test::SizeClientArea(frame, size); }

    // Writes a month of a configuration and lists the folder again.
    std::string WriteMonth(const std::string& name, const std::vector<ARCHIVEREC>& records, bool append = false) {
        const std::string path = data.Data(name);
        WriteFile(path, Bytes(records), append);
        // Without a new scan the lists would keep the old size, or not know the month at all.
        lists.Scan(DataFolder());
        return path;
    }

    CArchChildFrm* Open(const std::string& path) {
        // Null when the load failed or the document is of another class; Open then returns null
        // too.
        document = dynamic_cast<CArchDocAdapter*>(OpenNew(path));
        Pump(100);
        return document ? document->GetFrame() : nullptr;
    }

    // A command through the main frame, as its menu, toolbar or key sends it.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, WxId(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
    bool Checked(int id) {
        wxUpdateUIEvent update(WxId(id));
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return update.GetChecked();
    }
    bool Enabled(int id) {
        wxUpdateUIEvent update(WxId(id));
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        // GetSetEnabled is false when no handler gave an answer, and such a command counts as
        // enabled.
        return !update.GetSetEnabled() || update.GetEnabled();
    }

    // Runs action on the next modal dialog of type T as soon as it is up.
    template <typename T>
    void OnNextDialog(std::function<void(T&)> action) {
        // Call this before the step that opens the dialog, because a modal dialog blocks its
        // caller; the timer keeps firing in the dialog's own event loop. After a second call the
        // newer handler runs and the older one no longer gets the event.
        presser.Bind(wxEVT_TIMER, [this, action](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<T*>(w);
                if (!dialog || !dialog->IsModal()) continue;
                // Stopped before the action, which may run an event loop of its own and would
                // otherwise be entered again.
                presser.Stop();
                action(*dialog);
                return;
            }
        });
        presser.Start(100);
    }
    static void Press(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    TempProgramFolder data;
    TableUnitNames names;
    CDataFileLists lists;
    Settings settings;
    wxTimer presser;
    std::vector<std::string> opened;
    CMainFrame* frame = nullptr;
    wxDocManager* manager = nullptr;
    CArchDocAdapter* document = nullptr;
};

// A day of three units with three rooms each: actual temperatures every five
// minutes, the required ones every hour.
inline std::vector<ARCHIVEREC> DayOfThreeUnits(BYTE day) {
    // Gives 3 * (288 + 24) = 936 records, unit after unit, so the times start again at midnight
    // with each unit. Unit 1 has base 195, and at 01:00 its actual values are 197, 206 and 176.
    std::vector<ARCHIVEREC> records;
    for (WORD unit = 1; unit <= 3; ++unit) {
        for (int m = 0; m < 1440; m += 5) {
            const int base = 180 + unit * 15;
            records.push_back(Rec(ARCHKIND_ACTUAL, day, static_cast<BYTE>(m / 60), static_cast<BYTE>(m % 60), unit,
                                  {base + (m / 30) % 20, base + 10 + (m / 45) % 15, base - 20 + (m / 60) % 10}));
            // The first required value is higher from 06:00 until just before 22:00: for unit 1 it
            // is 213 then and 173 otherwise.
            if (m % 60 == 0)
                records.push_back(Rec(ARCHKIND_REQUIRED, day, static_cast<BYTE>(m / 60), 0, unit,
                                      {(m >= 360 && m < 1320 ? 210 : 170) + unit * 3, 200 - unit * 7, 140 + unit * 12}));
        }
    }
    return records;
}

}  // namespace arch_window_test
