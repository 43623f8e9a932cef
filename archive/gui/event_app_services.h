// What the event window asks of the application: the data-file lists, the
// names of the units of the open configurations, opening a document of a
// kind (or reloading an open one in place), and whether the program is a
// network client. The application installs its answer at start-up; window
// tests install their own.
#pragma once

#include <string>

#include "archive/unit_names.h"

class CDataFileLists;
class wxDocument;
class wxWindow;

class IEventAppServices : public IUnitNames {
public:
    virtual CDataFileLists& DataFiles() = 0;
    // As CZolvantaApp::OpenDocumentOfType.
    virtual wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind,
                                           const std::string& replacePath, bool noActivate) = 0;
    virtual bool IsClientMode() const = 0;
    // The open-data dialog over the configuration's monthly files of the
    // kind (CDataFileLists::Kind); on OK *year and *month hold the chosen
    // month (year 0: none). False when it was cancelled.
    virtual bool ChooseDataMonth(wxWindow* parent, int kind, const std::string& configName, WORD* year,
                                 WORD* month) = 0;
};

// nullptr removes them.
void SetEventAppServices(IEventAppServices* services);
IEventAppServices* GetEventAppServices();
