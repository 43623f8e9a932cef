// The application's settings commands: display, general and network
// preferences and the administrator password (also Ctrl+Alt+Enter), bound
// on the main frame so that its menu, toolbar and keys reach them.
#pragma once

#include <functional>

class CMainFrame;
struct Settings;

struct SettingsCommandHost {
    // The settings record of the run.
    std::function<Settings&()> settings;
    // Every document's views get the hint.
    std::function<void(unsigned hint)> updateAllDocuments;
    // A new administrator password goes to every connected peer.
    std::function<void()> sendAdminPassword;
};

void BindSettingsCommands(CMainFrame& frame, SettingsCommandHost host);

// The commands themselves (the frame's bindings call these).
void OnSettingsDisplay(CMainFrame& frame, const SettingsCommandHost& host);
void OnSettingsGeneral(CMainFrame& frame, const SettingsCommandHost& host);
void OnSettingsNetwork(CMainFrame& frame, const SettingsCommandHost& host);
void OnSettingsAdmin(CMainFrame& frame, const SettingsCommandHost& host);
