/*
 * Checks that one main window at most can be registered, using a window without behaviour that
 * registers itself in its constructor. The instance goes from null to the first window and stays
 * there after a second one is refused.
 */
#include "raduvore/logic/framework/imainwindow.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

using chip_config::IMainWindow;

namespace {

class FakeMainWindow : public IMainWindow
{
public:
    FakeMainWindow() { registerInstance(this); }
    chip_config::ChipConfig *chipConfig() override { return nullptr; }
    void showPinConfig(chip_config::PartPin *) override {}
    void showModuleConfig(chip_config::Module *) override {}
    void showError(QString, QString) override {}
    void setModified() override {}
    void configChanged() override {}
    QString lastDirectory() override { return QString(); }
};

} // namespace

// The registration is process-wide, so this executable holds this one test.
TEST(MainWindowInterface, RegistersOnceAndRefusesASecondWindow)
{
    EXPECT_EQ(IMainWindow::instance(), nullptr);
    FakeMainWindow first;
    EXPECT_EQ(IMainWindow::instance(), &first);
    EXPECT_EQ(IMainWindow::instance(), &first);
    try {
        // The constructor throws, so only the base part of second is destroyed, and that must not
        // clear the registration of first.
        FakeMainWindow second;
        FAIL() << "a second main window was accepted";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: Main window already exists");
    }
    EXPECT_EQ(IMainWindow::instance(), &first);
}
