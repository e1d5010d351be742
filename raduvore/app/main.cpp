// zKRaduvore: the chip configurator and init-code generator.

// Declares the collector's thread registration.
#define GC_THREADS

#include "raduvore/app/commandline.h"
#include "raduvore/app/startup.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"

#include <QApplication>
#include <QTimer>

#include <gc/gc.h>

#include <cstdio>
#include <exception>

using namespace chip_config;

int main(int argc, char **argv)
{
    GC_INIT();
    // Qt's own threads (the file dialogs' folder readers) allocate through the collector's operator new
    // without being registered: the allocator must take its lock from the start.
    GC_allow_register_threads();

    Storage *storage = nullptr;
    try {
        storage = loadStorage();
        Storage::setGlobal(storage);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    if (chooseDisplay(argc, argv) == DisplayChoice::Missing) {
        std::fprintf(stderr, "no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen\n");
        return 1;
    }

    try {
        QApplication application(argc, argv);
        MainWindow window;
        const bool headless = isHeadless();
        bool errorShown = false;
        if (headless) {
            // No one could close the error box: report on standard error instead.
            window.setErrorSink([&errorShown](const QString &text, const QString &details) {
                std::fprintf(stderr, "%s\n%s\n", text.toLocal8Bit().constData(), details.toLocal8Bit().constData());
                errorShown = true;
            });
        }

        CommandLineOptions options;
        parseCommandLine(options, argc, argv);
        if (!applyCommandLine(options, window, storage))
            return 1;

        if (options.quitAfterRun) {
            QTimer::singleShot(0, &window, &QWidget::close);
        } else {
            // Without a display a failed batch run or an error box would wait for ever.
            if (headless && (options.generateCode || errorShown)) {
                std::fprintf(stderr, "no display: the window cannot be shown\n");
                return 1;
            }
            window.resize(1000, 800);
            window.show();
        }
        return application.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
