// What the archive window asks of the application around it: the data-file
// lists, the names of units in the open configurations, opening a file as a
// document of a kind (or reloading an open one in place), deleting a monthly
// file (a network client asks the server) and whether the run is a network
// client. The application installs one at start-up; tests install their own.
#pragma once

#include <string>

#include "platform/win_types.h"

class CDataFileLists;
class IUnitNames;
class wxDocument;

class IArchWindowHost {
public:
    virtual ~IArchWindowHost() = default;
    virtual const CDataFileLists& DataFiles() = 0;
    virtual IUnitNames* UnitNames() = 0;
    virtual bool IsNetworkClient() = 0;
    // nullptr when nothing was opened; replacePath names the document that
    // loads the file in place.
    virtual wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind,
                                           const std::string& replacePath, bool noActivate) = 0;
    // mode 0 archive files, 1 event files.
    virtual bool DeleteDataFile(int mode, const std::string& configName, WORD year, WORD month) = 0;
};

void SetArchWindowHost(IArchWindowHost* host);
IArchWindowHost* GetArchWindowHost();
