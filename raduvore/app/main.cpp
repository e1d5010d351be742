// zKRaduvore: the chip configurator and init-code generator.

#include "platform/display.h"
#include "platform/output.h"
#include "raduvore/app/commandline.h"
#include "raduvore/app/startup.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "util/filename.h"
#include "util/screenfit.h"
#include "util/wheelfocus.h"

#include <QApplication>
#include <QTimer>

#include <gc/gc.h>

#include <cstdio>
#include <exception>
#include <memory>

using namespace chip_config;

int main(int argc, char **argv)
{
    platform::keepStandardStreamsApart();
    GC_INIT();
    util::useFileNamesAsGiven();

    Storage *storage = nullptr;
    try {
        storage = loadStorage();
        Storage::setGlobal(storage);
    } catch (const std::exception &e) {
        printMessage(QString::fromLocal8Bit(e.what()));
        return 1;
    }

    platform::WindowProgramStart start(argc, argv);
    if (!start.argumentError().empty()) {
        std::fprintf(stderr, "%s\n", start.argumentError().c_str());
        return 1;
    }

    try {
        const std::unique_ptr<QApplication> application = start.createApplication();
        // The command line is read first, so its warnings appear whatever the display.
        CommandLineOptions options;
        parseCommandLine(options, start.argc(), start.argv());
        const bool headless = !platform::hasVisibleDisplay();
        if (headless && !options.generateCode) {
            std::fprintf(stderr, "%s\n", noDisplayMessage().c_str());
            return 1;
        }

        util::keepWindowsOnScreen();

        util::wheelOnlyForFocusedControls();
        MainWindow window;
        bool errorShown = false;
        if (headless) {
            // No one could close the error box: report on standard error instead.
            window.setErrorSink([&errorShown](const QString &text, const QString &details) {
                printMessage(text + QLatin1Char('\n') + details);
                errorShown = true;
            });
        }

        if (!applyCommandLine(options, window, storage))
            return 1;

        if (options.quitAfterRun) {
            QTimer::singleShot(0, &window, &QWidget::close);
        } else {
            // The batch run failed, after its own warning or error: without a display the window
            // would wait for ever.
            if (headless) {
                if (options.partName.isEmpty() && options.fileName.isEmpty())
                    std::fprintf(stderr, "Nothing to generate: --generateCode needs --part or --load.\n");
                return 1;
            }
            util::fitToScreen(&window, QSize(1000, 800));
            window.show();
        }
        return application->exec();
    } catch (const std::exception &e) {
        printMessage(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
