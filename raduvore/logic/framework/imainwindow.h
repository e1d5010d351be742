#pragma once

#include <QString>

namespace chip_config {

class ChipConfig;
class Module;
class PartPin;

// The main window's services for views, dialogs and module editors; one process-wide instance.
class IMainWindow
{
public:
    virtual ChipConfig *chipConfig() = 0;
    virtual void showPinConfig(PartPin *pin) = 0;
    virtual void showModuleConfig(Module *module) = 0;
    virtual void showError(QString text, QString detailedText) = 0;
    virtual void setModified() = 0;
    virtual void configChanged() = 0;
    virtual QString lastDirectory() = 0;
    virtual ~IMainWindow() = default;

    // The registered main window, or null while none exists.
    static IMainWindow *instance();

protected:
    // Called once by the main window when it is built; a second window throws
    // util::IllegalArgumentException "Main window already exists".
    static void registerInstance(IMainWindow *window);
    // Called by the registered window when it goes; instance() is then null again.
    static void unregisterInstance(IMainWindow *window);
};

} // namespace chip_config
