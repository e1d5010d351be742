/*
 * Keeps the requests of the views as text in call order, so that a test can compare whole
 * sequences. The living windows form a stack: each constructor puts its window on top and
 * remembers the one below, and current() hands out the top one.
 */
#include "recordingmainwindow.h"

#include "raduvore/model/module.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/chipconfig.h"

namespace views_test {

namespace {

RecordingMainWindow *currentWindow = nullptr;

QString latin1(const std::string &text) { return QString::fromLatin1(text.c_str()); }

} // namespace

RecordingMainWindow::RecordingMainWindow(chip_config::Part *part) : m_previous(currentWindow)
{
    if (part)
        m_project = new chip_config::ChipConfig("MyName", part);
    currentWindow = this;
}

RecordingMainWindow::~RecordingMainWindow()
{
    delete m_project;
    // Only the top window uncovers the one below. Windows have to go in reverse order of creation,
    // because a later one keeps its pointer to an earlier one.
    if (currentWindow == this)
        currentWindow = m_previous;
}

RecordingMainWindow *RecordingMainWindow::current() { return currentWindow; }

void RecordingMainWindow::showPinConfig(chip_config::PartPin *pin)
{
    // A null pin is logged too, so a request without a target stays visible.
    m_log << QStringLiteral("showPinConfig ") + (pin ? latin1(pin->getName()) : QStringLiteral("<null>"));
}

void RecordingMainWindow::showModuleConfig(chip_config::Module *module)
{
    m_log << QStringLiteral("showModuleConfig ") + (module ? latin1(module->getName()) : QStringLiteral("<null>"));
}

void RecordingMainWindow::showError(QString text, QString detailedText)
{
    m_log << QStringLiteral("showError ") + text + QStringLiteral(" | ") + detailedText;
}

void RecordingMainWindow::setModified()
{
    ++m_setModifiedCount;
    m_log << QStringLiteral("setModified");
}

void RecordingMainWindow::configChanged()
{
    ++m_configChangedCount;
    m_log << QStringLiteral("configChanged");
    // Calling an empty std::function would throw, so the hook is optional.
    if (m_onConfigChanged)
        m_onConfigChanged();
}

} // namespace views_test
