#pragma once

// A module logic for the view tests, entered through the registry's factory seam. It writes what
// is asked of it into the log of the current RecordingMainWindow.

#include "raduvore/logic/framework/customlogic.h"

#include <QString>
#include <QStringList>

namespace views_test {

// What the fake logics made from now on do.
struct FakeLogicScript
{
    // Modules (by name) that get a fake logic; all others get none.
    QStringList modules;
    // Creating the logic throws std::runtime_error("fake logic refused").
    bool throwOnCreate = false;
    // createWidget throws util::IllegalStateException("fake editor refused").
    bool throwInCreateWidget = false;
    // createWidget calls both delegate callbacks while it builds the editor, as a real logic restoring
    // its values may.
    bool callbacksInCreateWidget = false;
};

// Log entries: "createWidget <module>", "signalEnableChanged <signal> <0|1>".
class FakeLogic : public chip_config::CustomLogic
{
    Q_OBJECT

public:
    FakeLogic(chip_config::CustomLogicDelegate *delegate, chip_config::ModuleConfig *moduleConfig);

    QWidget *createWidget() override;
    void signalEnableChanged(chip_config::Signal *signal, bool enabled) override;

    // Stores a setting value, which tells the delegate.
    void storeSetting(const std::string &value) { storeValue("fake", value); }
    // Takes the signal of that name under the logic's control (or releases it) and tells the delegate.
    void manageSignal(const std::string &name, bool managed, bool enabled);
};

// Installs the fake factory with the script (until the returned guard's destruction).
class FakeLogicInstaller
{
public:
    explicit FakeLogicInstaller(const FakeLogicScript &script);
    ~FakeLogicInstaller();
    FakeLogicInstaller(const FakeLogicInstaller &) = delete;
    FakeLogicInstaller &operator=(const FakeLogicInstaller &) = delete;
};

// The fake logic of the configuration that the registry holds, or null.
FakeLogic *fakeLogicOf(chip_config::ModuleConfig *moduleConfig);

} // namespace views_test
