/*
 * Copies the stored settings into the network's own record; the server flag comes from the run's
 * role, not from the settings, and a client has no flags.
 */
#include "shell/net_start_settings.h"

#include "foundation/settings/settings.h"

NetSettings NetStartSettings(const Settings& s, bool clientMode) {
    NetSettings settings;
    settings.nPort = s.nNetPort;
    settings.nFlags = clientMode ? 0 : NETFLAG_SERVER;
    settings.nClientSlots = NetClientSlotsFromSetting(s.dNetClientLimit);
    settings.nProtocol = static_cast<DWORD>(s.nNetProtocol);
    settings.strServerAddress = s.strServerAddress;
    settings.strPermittedClients = s.strPermittedClients;
    return settings;
}
