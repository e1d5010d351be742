/*
 * Lets a test decide which modules get a fake logic and how it behaves. One script, shared by the
 * whole process, steers everything: FakeLogicInstaller fills it and hooks createFake into the
 * registry, and its destructor undoes both. The script is read again at each createWidget call, so
 * a FakeLogic that outlives its installer acts on the default script. What the logics are asked to
 * do ends up in the log of the current RecordingMainWindow.
 */
#include "fakelogic.h"

#include "recordingmainwindow.h"

#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace views_test {

namespace {

FakeLogicScript script;

void record(const QString &entry)
{
    // Without a living window the entry is dropped, so a test that checks the log has to create
    // its window first.
    if (RecordingMainWindow *window = RecordingMainWindow::current())
        window->record(entry);
}

chip_config::CustomLogic *createFake(chip_config::CustomLogicDelegate *delegate, chip_config::ModuleConfig *config)
{
    // The name test comes before the throw, so throwOnCreate affects only the modules listed in
    // the script.
    if (!script.modules.contains(QString::fromLatin1(config->getModule()->getName().c_str())))
        return nullptr;
    if (script.throwOnCreate)
        throw std::runtime_error("fake logic refused");
    return new FakeLogic(delegate, config);
}

} // namespace

FakeLogic::FakeLogic(chip_config::CustomLogicDelegate *delegate, chip_config::ModuleConfig *moduleConfig) :
    CustomLogic(delegate, moduleConfig)
{}

QWidget *FakeLogic::createWidget()
{
    const QString name = QString::fromLatin1(m_moduleConfig->getModule()->getName().c_str());
    // Logged before the script can throw, so a refused editor still leaves its entry.
    record(QStringLiteral("createWidget ") + name);
    if (script.throwInCreateWidget)
        throw util::IllegalStateException("fake editor refused");
    // The callbacks reach the delegate before the widget exists and before this call has returned.
    if (script.callbacksInCreateWidget && m_delegate) {
        m_delegate->customValueChanged();
        m_delegate->signalsChanged();
    }
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("fakeEditor"));
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(QStringLiteral("Settings of ") + name));
    return widget;
}

void FakeLogic::signalEnableChanged(chip_config::Signal *signal, bool enabled)
{
    record(QStringLiteral("signalEnableChanged %1 %2")
               .arg(QString::fromLatin1(signal->getName().c_str()))
               .arg(enabled ? 1 : 0));
}

void FakeLogic::manageSignal(const std::string &name, bool managed, bool enabled)
{
    // Both states are set before the delegate is told here, so a view that rereads the signals in
    // this callback finds them complete.
    setSignalControlledByLogic(name, managed);
    setSignalEnabled(name, enabled);
    if (m_delegate)
        m_delegate->signalsChanged();
}

FakeLogicInstaller::FakeLogicInstaller(const FakeLogicScript &newScript)
{
    script = newScript;
    chip_config::setCustomLogicFactory(&createFake);
}

FakeLogicInstaller::~FakeLogicInstaller()
{
    // Resets to no factory and an empty script, not to earlier values, so installers cannot be
    // nested.
    chip_config::setCustomLogicFactory(nullptr);
    script = FakeLogicScript();
}

FakeLogic *fakeLogicOf(chip_config::ModuleConfig *moduleConfig)
{
    // Asking without a delegate leaves a cached logic's delegate as it is.
    return qobject_cast<FakeLogic *>(chip_config::customLogicFor(nullptr, moduleConfig));
}

} // namespace views_test
