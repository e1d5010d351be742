#include "app_environment.h"

#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <gc/gc.h>

namespace app_test {

namespace {

// Static data, so the collector sees the catalogue.
chip_config::Storage *theStorage = nullptr;
chip_config::MainWindow *theWindow = nullptr;

class AppEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        GC_INIT();
        theStorage = chip_config::loadStorage();
        chip_config::Storage::setGlobal(theStorage);
        static int argc = 1;
        static char name[] = "app_test";
        static char *argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
        theWindow = new chip_config::MainWindow;
    }

private:
    QApplication *application = nullptr;
};

const testing::Environment *const environment = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

chip_config::MainWindow &window() { return *theWindow; }

chip_config::Storage *storage() { return theStorage; }

void resetWindow()
{
    theWindow->setChipConfig(nullptr);
    theWindow->setCurrentFile(QString());
    theWindow->setClean();
    // The views of the dropped project, scheduled for deletion; no event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace app_test
