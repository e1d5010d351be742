/*
 * Builds the catalogue, the application object and the main window once per test process and hands
 * them to the tests through the accessors at the end. gtest runs the SetUp of global environments
 * in the order of registration and TearDown in reverse, so the order of the three registrations
 * counts: the window comes last and is deleted while the application still exists. Tests share the
 * one window and empty it with resetWindow.
 */
#include "app_environment.h"

#include "application.h"

#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <gc/gc.h>

namespace app_test {

namespace {

// Static data, so the collector sees the catalogue.
chip_config::Storage *theStorage = nullptr;
chip_config::MainWindow *theWindow = nullptr;

class CatalogueEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The collector has to be ready before the catalogue is allocated.
        GC_INIT();
        theStorage = chip_config::loadStorage();
        chip_config::Storage::setGlobal(theStorage);
    }
};

class WindowEnvironment : public testing::Environment
{
public:
    void SetUp() override { theWindow = new chip_config::MainWindow; }
    void TearDown() override
    {
        delete theWindow;
        theWindow = nullptr;
    }
};

// Registered during static initialisation, before any test runs; gtest takes ownership of the
// objects.
const testing::Environment *const catalogueEnvironment = testing::AddGlobalTestEnvironment(new CatalogueEnvironment);
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
const testing::Environment *const windowEnvironment = testing::AddGlobalTestEnvironment(new WindowEnvironment);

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
