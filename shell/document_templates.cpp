#include "shell/document_templates.h"

#include "archive/gui/archive_window_bars.h"
#include "archive/gui/event_app_services.h"
#include "archive/gui/event_view.h"
#include "config/gui/set_view.h"
#include "shell/app.h"
#include "shell/app_state.h"

namespace {

// The event window's questions, answered by the application.
class CAppEventServices : public IEventAppServices {
public:
    bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                      std::vector<std::string>* roomNames) override {
        return wxGetApp().FindUnitName(configName, address, name, roomNames);
    }
    CDataFileLists& DataFiles() override { return wxGetApp().DataFiles(); }
    wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind, const std::string& replacePath,
                                   bool noActivate) override {
        return wxGetApp().OpenDocumentOfType(path, kind, replacePath, noActivate);
    }
    bool IsClientMode() const override { return g_bClientMode; }
    // The open-data dialog comes with the archive windows.
    bool ChooseDataMonth(wxWindow*, int, const std::string&, WORD*, WORD*) override { return false; }
};

CAppEventServices g_eventServices;

}  // namespace

void RegisterDocumentTemplates(wxDocManager& manager) {
    RegisterSetDocumentTemplates(manager);
    RegisterArchiveWindowBars();
    // After the bars: the event template brings its bars with the menu.
    RegisterEventDocumentTemplate(manager);
    SetEventAppServices(&g_eventServices);
}
