/*
 * Runs the settings dialogs and connects them to their command ids on the main frame. The three
 * preference commands copy values from the settings record into a dialog and store them back only
 * on OK, so cancelling leaves the record as it was. The host's callbacks supply that record and
 * pass changes on to documents and peers.
 */
#include "shell/settings_commands.h"

#include <wx/event.h>

#include "foundation/frame/dib.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/settings/gui/password_dialogs.h"
#include "foundation/settings/gui/preference_dialogs.h"
#include "foundation/settings/settings.h"

namespace {
// The view update hint of changed display settings.
constexpr unsigned kHintDisplay = 20;
}  // namespace

void OnSettingsDisplay(CMainFrame& frame, const SettingsCommandHost& host) {
    Settings& settings = host.settings();
    CDisplayDlg dialog(&frame, LoadDisplayValues(settings));
    if (dialog.ShowModal() != wxID_OK) return;
    StoreDisplayValues(dialog.Values(), settings);
    // The background picture is loaded again from the chosen file.
    frame.SetBackgroundFile(settings.strBackgroundFile);
    // The old picture is released first because the load puts the new one into the same global;
    // the repaint follows both.
    FreeDib(&g_dibBackground);
    LoadDib(settings.strBackgroundFile.c_str(), &g_dibBackground);
    frame.Refresh();
    // This callback may be left empty, and calling an empty std::function throws; settings is
    // called unchecked, so the host must set it.
    if (host.updateAllDocuments) host.updateAllDocuments(kHintDisplay);
}

void OnSettingsGeneral(CMainFrame& frame, const SettingsCommandHost& host) {
    Settings& settings = host.settings();
    CGeneralDlg dialog(&frame, LoadGeneralValues(settings));
    if (dialog.ShowModal() == wxID_OK) StoreGeneralValues(dialog.Values(), settings);
}

void OnSettingsNetwork(CMainFrame& frame, const SettingsCommandHost& host) {
    // The values take effect when the program starts again.
    Settings& settings = host.settings();
    CNetworkDlg dialog(&frame, LoadNetworkValues(settings));
    if (dialog.ShowModal() == wxID_OK) StoreNetworkValues(dialog.Values(), settings);
}

void OnSettingsAdmin(CMainFrame& frame, const SettingsCommandHost& host) {
    // Nothing is sent unless the dialog run reports true.
    if (RunAdminSettings(&frame, host.settings()) && host.sendAdminPassword) host.sendAdminPassword();
}

void BindSettingsCommands(CMainFrame& frame, SettingsCommandHost host) {
    using Command = void (*)(CMainFrame&, const SettingsCommandHost&);
    const struct {
        int id;
        Command run;
    } commands[] = {
        {ID_SETTINGS_DISPLAY, OnSettingsDisplay},
        {ID_SETTINGS_GENERAL, OnSettingsGeneral},
        {ID_SETTINGS_NETWORK, OnSettingsNetwork},
        {ID_SETTINGS_ADMIN, OnSettingsAdmin},
    };
    for (const auto& c : commands) {
        // Bound after the frame's own handlers, so that these come first.
        frame.Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, WxId(c.id));
        // The host and the function pointer are captured by value because the parameter and the
        // table are gone once binding returns.
        frame.Bind(wxEVT_MENU, [&frame, host, run = c.run](wxCommandEvent&) { run(frame, host); }, WxId(c.id));
    }
}
