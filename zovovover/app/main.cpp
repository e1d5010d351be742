// zKDezuruvZovovover: the battery-life estimator.

#include "platform/display.h"
#include "platform/output.h"
#include "util/filename.h"
#include "util/screenfit.h"
#include "util/wheelfocus.h"
#include "zovovover/simulation/reportdata.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/widgets/mainwindow.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// Starts the windowed program and runs it until its event loop ends. The start object deals with
// the arguments before the application is created; an argument error or a missing display ends the
// run with a message on stderr and code 1. The panel builder is installed before the window, since
// components need it to open their settings. The inner block destroys the window while the
// application still exists.
int main(int argc, char **argv)
{
    platform::keepStandardStreamsApart();
    util::useFileNamesAsGiven();
    qRegisterMetaType<ReportData>("ReportData");

    platform::WindowProgramStart start(argc, argv);
    if (!start.argumentError().empty()) {
        std::fprintf(stderr, "%s\n", start.argumentError().c_str());
        return 1;
    }
    const std::unique_ptr<QApplication> application = start.createApplication();
    if (!platform::hasVisibleDisplay()) {
        std::fprintf(stderr, "%s\n", platform::noDisplayMessage("zKDezuruvZovovover").c_str());
        return 1;
    }
    installComponentPanels();
    util::keepWindowsOnScreen();
    util::wheelOnlyForFocusedControls();

    int code = 0;
    {
        MainWindow window;
        window.show();
        code = application->exec();
    }
    return code;
}
