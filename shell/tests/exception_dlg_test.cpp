/*
 * Shows the exception notice in this process to check its texts, its countdown and its OK button,
 * then runs the crash helper to see a real fault bring up the notice before the process ends.
 * DoModal blocks, so whatever has to happen while the dialog is open is queued or put on a timer
 * beforehand.
 */
#include "shell/exception_dlg.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/exception_ids.h"
#include "shell/tests/crash_run.h"

namespace {

// A text control keeps its content as a value and not as a label, so it is read differently. A
// missing control gives a visible marker instead of a crash.
std::string LabelOf(wxWindow* dlg, int id) {
    wxWindow* w = dlg->FindWindow(id);
    if (!w) return "<missing>";
    if (auto* text = dynamic_cast<wxTextCtrl*>(w)) return text->GetValue().utf8_string();
    return w->GetLabel().utf8_string();
}

TEST(ExceptionNotice, CountsDownAndClosesByItself) {
    CExceptionDlg dlg(nullptr);
    dlg.m_strCaption = "Pracovní tok dokumentu G";
    dlg.m_strDescription = "Program detekoval 'SYSTEM' vyjímku při provádění instrukce na adrese: 00401000.\r\n"
                           "Pokus o 'WRITE' přístup paměti na adrese: 00000000.";
    dlg.m_strDump = "RAX: 0000000000000001  RBX: 0000000000000002\r\nRCX: 0000000000000003\r\n";
    dlg.m_strNotice = "Program zapsal ladící informace do souboru.";
    dlg.m_nSecondsLeft = 3;

    std::vector<std::string> seen;
    std::string description, dump, notice, title;
    wxTimer sampler;
    // Runs inside the modal loop every 100 ms, often enough to see each second of the countdown.
    // Only changes are recorded, and the other texts are copied while the dialog is still up.
    sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::string now = LabelOf(&dlg, IDC_EXCEPTION_COUNTDOWN);
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        description = LabelOf(&dlg, IDC_EXCEPTION_DESCRIPTION);
        dump = LabelOf(&dlg, IDC_EXCEPTION_DUMP);
        notice = LabelOf(&dlg, IDC_EXCEPTION_NOTICE);
        title = dlg.GetTitle().utf8_string();
    });
    sampler.Start(100);
    const auto start = std::chrono::steady_clock::now();
    const int result = dlg.DoModal();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sampler.Stop();

    EXPECT_EQ(result, wxID_OK);
    // A little under the 3 seconds of the countdown, to allow for timer slack. The upper bound is
    // wide for slow machines.
    EXPECT_GE(seconds, 2.5);
    EXPECT_LT(seconds, 30.0);
    // The dialog closes at the end of the last second, so 0s must not be seen.
    const std::vector<std::string> expected = {"Čas do uzavření: 3s", "Čas do uzavření: 2s", "Čas do uzavření: 1s"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(title, "Pracovní tok dokumentu G");
    // The text was set with CR LF, and the control gives it back with LF alone.
    EXPECT_EQ(description, "Program detekoval 'SYSTEM' vyjímku při provádění instrukce na adrese: 00401000.\n"
                           "Pokus o 'WRITE' přístup paměti na adrese: 00000000.");
    EXPECT_EQ(dump, "RAX: 0000000000000001  RBX: 0000000000000002\nRCX: 0000000000000003\n");
    EXPECT_EQ(notice, "Program zapsal ladící informace do souboru.");
    EXPECT_NE(dlg.FindWindow(IDC_EXCEPTION_ICON), nullptr);
}

TEST(ExceptionNotice, OkClosesAtOnce) {
    CExceptionDlg dlg(nullptr);
    // Twice the 30 second limit checked below, so a dialog that closed only by its countdown would
    // fail the test.
    dlg.m_nSecondsLeft = 60;
    // Queued before DoModal, so the click is handled as soon as the modal loop runs.
    dlg.CallAfter([&] {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(dlg.FindWindow(wxID_OK));
        dlg.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dlg.DoModal(), wxID_OK);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
}

// The whole road: a worker faults, the program shows the notice in a process
// of its own for its countdown, then ends with code 3.
TEST(ExceptionNotice, FatalFaultShowsTheNoticeThenEndsWithCodeThree) {
    if (kSanitizedBuild) GTEST_SKIP() << "faults on purpose";
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const CrashRun run = RunCrashHelper("null-write", folder, 2);
    // The folder can go before the checks, because the results were already read into run.
    RemoveFolder(folder);
    EXPECT_EQ(run.exitCode, 3) << "signal " << run.signal;
    EXPECT_FALSE(run.normalExit);
    // The notice lasts 2 seconds, so a shorter run would mean the program did not wait for it.
    EXPECT_GE(run.seconds, 1.5);
    EXPECT_LT(run.seconds, 60.0);
    EXPECT_NE(run.dumpUtf8.find("Pracovní tok dokumentu G\r\n"), std::string::npos);
}

}  // namespace
