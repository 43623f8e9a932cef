/*
 * Connects the archive and event windows to the application and registers the document kinds. Two
 * adapter objects implement the interfaces through which those windows ask for data files, unit
 * names and other documents, and they pass nearly every question on to the application object.
 * They hold no state of their own. Registration installs the archive adapter first, then the
 * templates and window bars in a fixed order, and the event adapter last.
 */
#include "shell/document_templates.h"

#include "archive/gui/arch_dialogs.h"
#include "archive/gui/arch_document.h"
#include "archive/gui/arch_window_host.h"
#include "archive/gui/archive_window_bars.h"
#include "archive/gui/event_app_services.h"
#include "archive/gui/event_view.h"
#include "archive/unit_names.h"
#include "config/gui/set_view.h"
#include "shell/app.h"
#include "shell/app_state.h"

namespace {

// What the archive windows ask of the application.
class CAppArchWindowHost : public IArchWindowHost, public IUnitNames {
public:
    const CDataFileLists& DataFiles() override { return wxGetApp().DataFiles(); }
    // This object implements both interfaces, so it hands out itself and the caller must not
    // delete it.
    IUnitNames* UnitNames() override { return this; }
    bool IsNetworkClient() override { return g_bClientMode; }
    wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind, const std::string& replacePath,
                                   bool noActivate) override {
        return wxGetApp().OpenDocumentOfType(path, kind, replacePath, noActivate);
    }
    bool DeleteDataFile(int mode, const std::string& configName, WORD year, WORD month) override {
        // Compares with FALSE so that any nonzero BOOL counts as success.
        return wxGetApp().Net().DeleteDataFile(mode, configName, year, month) != FALSE;
    }
    bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                      std::vector<std::string>* roomNames) override {
        return wxGetApp().FindUnitName(configName, address, name, roomNames);
    }
};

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
    bool ChooseDataMonth(wxWindow* parent, int kind, const std::string& configName, WORD* year,
                         WORD* month) override {
        // The dialog's modes are the kinds of the data-file lists.
        COpenDataDlg dialog(parent, kind);
        // Set before the dialog is shown, so that it opens for this configuration.
        dialog.m_strConfigName = configName;
        // Year 0 means that no month was chosen, even after OK. On this path year and month keep
        // the caller's values, so they may be read only after a true result.
        if (dialog.ShowModal() != wxID_OK || dialog.m_wYear == 0) return false;
        *year = dialog.m_wYear;
        *month = dialog.m_wMonth;
        return true;
    }
};

// Lives at namespace scope because its address is handed over at registration and must stay valid
// after that call returns.
CAppEventServices g_eventServices;

}  // namespace

void RegisterDocumentTemplates(wxDocManager& manager) {
    // Static for the same reason: the address passed on the next line must outlive this function.
    // A second call would reuse the same object.
    static CAppArchWindowHost archHost;
    SetArchWindowHost(&archHost);
    RegisterSetDocumentTemplates(manager);
    RegisterArchiveWindowBars();
    RegisterArchiveDocumentTemplate(manager);
    // After the bars: the event template brings its bars with the menu.
    RegisterEventDocumentTemplate(manager);
    SetEventAppServices(&g_eventServices);
}
