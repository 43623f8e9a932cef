// What the application's settings dialogs edit, as plain values: taken from
// the settings record, checked on OK, and stored back only when every entry
// is valid (the settings then marked changed).
#pragma once

#include <string>

#include "foundation/dialog_refusal.h"
#include "foundation/settings/settings.h"

// Display dialog.
struct DisplayDialogValues {
    BOOL showProgramGraph, showProgramTable, showPositionColumn;
    long graphSize;
    BOOL joinDays;
    std::string backgroundFile;
    int backgroundMode;  // 0 system colour, 1 light grey, 2 picture
    BOOL archiveBackground, showTemperatureBars, showParentProgramState;
    BOOL useTextColor, useOwnFont, useBackColor, showControlState, gridLines, autoSelect;
    long autoSelectTime;
};
inline constexpr int IDC_DISPLAY_GRAPH_SIZE = 1058;
inline constexpr int IDC_DISPLAY_AUTOSELECT_TIME = 1174;
inline constexpr long kMinGraphSize = 3, kMaxGraphSize = 15;
inline constexpr long kMinIntField = -2147483647L - 1, kMaxIntField = 2147483647L;
DisplayDialogValues LoadDisplayValues(const Settings& settings);
DialogRefusal CheckDisplayValues(const DisplayDialogValues& values);
void StoreDisplayValues(const DisplayDialogValues& values, Settings& settings);

// General dialog: the temperature of new hourly programs.
struct GeneralDialogValues {
    long defaultProgramTemp;
};
inline constexpr int IDC_GENERAL_TEMPERATURE = 1110;
inline constexpr long kMinDefaultProgramTemp = 5, kMaxDefaultProgramTemp = 32;
GeneralDialogValues LoadGeneralValues(const Settings& settings);
DialogRefusal CheckGeneralValues(const GeneralDialogValues& values);
void StoreGeneralValues(const GeneralDialogValues& values, Settings& settings);

// Network dialog; its settings take effect at the next start.
struct NetworkDialogValues {
    std::string serverAddress;
    int function;  // 0 server, 1 client
    long port;
    int protocol;  // 0 TCP/IP
    std::string permittedClients;
};
inline constexpr int IDC_NETWORK_PORT = 544;
inline constexpr int IDC_NETWORK_PERMITTED = 1176;
inline constexpr long kMinNetPort = 1025, kMaxNetPort = 65535;
NetworkDialogValues LoadNetworkValues(const Settings& settings);
// A permitted-client list that does not parse is refused with the entry
// that could not be read.
DialogRefusal CheckNetworkValues(const NetworkDialogValues& values);
void StoreNetworkValues(const NetworkDialogValues& values, Settings& settings);

// Administrator dialog: the new password typed twice.
inline constexpr int IDC_ADMIN_PASSWORD = 1080;
inline constexpr int IDC_ADMIN_RETYPE = 1081;
inline constexpr UINT IDS_ADMIN_RETYPE_DIFFERS = 58141;
DialogRefusal CheckAdminEntries(const std::string& password, const std::string& retype);
