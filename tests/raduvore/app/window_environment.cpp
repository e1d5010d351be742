/*
 * Registers three Google Test environments during static initialisation, which bring up the
 * application object, then the temporary home, then a catalogue and the one main window; tear-down
 * runs in reverse. Tests share the window through one pointer that is null before set-up and after
 * destroyWindow(), so window() may be called only between the two.
 */
#include "window_environment.h"

#include "application.h"
#include "temporaryhome.h"

#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#if WINDOW_CATALOGUE == 2
#include <gc/gc.h>
#else
#include "views_catalogue.h"
#endif

namespace window_test {

namespace {

chip_config::MainWindow *theWindow = nullptr;

void installCatalogue()
{
#if WINDOW_CATALOGUE == 2
    GC_INIT();
    // Static, so the collector sees the catalogue.
    static chip_config::Storage *storage = chip_config::loadStorage();
    chip_config::Storage::setGlobal(storage);
#elif WINDOW_CATALOGUE == 1
    views_catalogue::install(views_catalogue::Variant::OnePart);
#else
    views_catalogue::install(views_catalogue::Variant::WithNumberedParts);
#endif
}

class WindowEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        installCatalogue();
        theWindow = new chip_config::MainWindow;
        theWindow->resize(1000, 800);
    }
    void TearDown() override { destroyWindow(); }
};

// Google Test sets environments up in order of registration, so these three definitions must keep
// their order: the window needs the application object first.
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
const testing::Environment *const homeEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::TemporaryHomeEnvironment);
const testing::Environment *const windowEnvironment = testing::AddGlobalTestEnvironment(new WindowEnvironment);

} // namespace

chip_config::MainWindow &window() { return *theWindow; }

chip_config::MainWindow *windowOrNull() { return theWindow; }

void destroyWindow()
{
    // Deleting null does nothing, so the tear-down may follow a test that has already destroyed
    // the window.
    delete theWindow;
    theWindow = nullptr;
}

void resetWindow()
{
    theWindow->setChipConfig(nullptr);
    // Back to the home folder as the last directory.
    theWindow->setCurrentFile(QDir(zktest::temporaryHome()).filePath(QStringLiteral("none.zdc")));
    theWindow->setCurrentFile(QString());
    theWindow->setClean();
    // Carries out pending deleteLater() calls now, without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace window_test
