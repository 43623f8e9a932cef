// What the windows need from the application around them: the settings
// record of the run. The application installs itself at start-up; without a
// host (window tests) windows keep to their own defaults.
#pragma once

#include <string>

struct Settings;

class IAppHost {
public:
    virtual ~IAppHost() = default;
    // The application's settings record (user-interface thread only). A
    // window that changes a field marks the record changed, so that it is
    // written at exit.
    virtual Settings& GetSettings() = 0;
    // Ends the program through its ordinary shutdown; the process ends with
    // the exit code.
    virtual void RequestExit(int exitCode) { (void)exitCode; }
    // Network client: asks the server to write all data of the open
    // configuration of the path and kind name to its units.
    virtual void SendWriteAllRequest(const std::string& path, const std::string& kindName) {
        (void)path, (void)kindName;
    }
};

// Installs the host (nullptr removes it).
void SetAppHost(IAppHost* host);
IAppHost* GetAppHost();
// The settings record, or nullptr without a host.
Settings* GetAppSettings();
// The settings record, or without a host (window tests) one record of
// defaults that all windows share.
Settings& AppSettingsOrDefaults();
