#include <wx/init.h>

#include "platform/thread.h"
#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/exception_dlg.h"
#include "shell/exception_ids.h"
#include "shell/exception_report.h"

wxIMPLEMENT_APP_NO_MAIN(CZolvantaApp);

int main(int argc, char** argv) {
    // The program started again to show the notice of a fatal exception.
    if (IsExceptionNoticeMode(argc, argv)) return RunExceptionNotice(argc, argv);

    InstallExceptionReporting();
    // The arguments as bytes: file names are UTF-8 whatever locale wx sees.
    SetProgramArguments(argc, argv);
    int result = 0;
    platform::RunGuarded(kThreadNameMainLoop, [&] { result = wxEntry(argc, argv); });
    return result;
}
