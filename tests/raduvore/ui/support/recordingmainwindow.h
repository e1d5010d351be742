#pragma once

// A stand-in of the configurator's main window for the view tests: it holds a project, counts
// configChanged and setModified, and records the requests of the views, together with what a fake
// logic reports, in one ordered log.

#include "raduvore/logic/framework/imainwindow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace chip_config {
class Part;
} // namespace chip_config

namespace views_test {

class RecordingMainWindow : public chip_config::IMainWindow
{
public:
    // A new project "MyName" for the part (none for a null part), owned by the stand-in.
    explicit RecordingMainWindow(chip_config::Part *part);
    ~RecordingMainWindow() override;
    RecordingMainWindow(const RecordingMainWindow &) = delete;
    RecordingMainWindow &operator=(const RecordingMainWindow &) = delete;

    // Log entries: "showPinConfig <part pin>", "showModuleConfig <module>",
    // "showError <headline> | <details>", "configChanged", "setModified".
    chip_config::ChipConfig *chipConfig() override { return m_project; }
    void showPinConfig(chip_config::PartPin *pin) override;
    void showModuleConfig(chip_config::Module *module) override;
    void showError(QString text, QString detailedText) override;
    void setModified() override;
    void configChanged() override;
    QString lastDirectory() override { return m_directory; }

    // Appends an entry of another party (the fake logic) to the log.
    void record(const QString &entry) { m_log << entry; }
    // The stand-in made last and still alive, or null.
    static RecordingMainWindow *current();
    // Makes this the process-wide IMainWindow::instance(); possible once per process.
    void registerAsInstance() { registerInstance(this); }

    QStringList m_log;
    int m_configChangedCount = 0;
    int m_setModifiedCount = 0;
    QString m_directory;
    // Runs inside configChanged, after it was counted and logged.
    std::function<void()> m_onConfigChanged;

private:
    chip_config::ChipConfig *m_project = nullptr;
    RecordingMainWindow *m_previous;
};

} // namespace views_test
