/*
 * Builds the settings dialog of one module and writes changes of the enable box, the location and
 * the signal check boxes straight into the ModuleConfig, then reports them through configChanged.
 * The constructor adds the enable box, custom editor, location choice and pin grid only where the
 * module has them. A new location or a signalsChanged call throws the grid away and builds it
 * again from the current pin configuration. The grid's check boxes reach pinEnabledChanged through
 * a mapper that is replaced together with the grid. Callbacks from the custom logic have no effect
 * until m_built is set.
 */
#include "raduvore/ui/moduleconfigview.h"

#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/pinconnection.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalMapper>
#include <QVBoxLayout>

#include <iostream>

namespace chip_config {

namespace {

// Reads the bytes as Latin-1, one character per byte. activateLink relies on this when it turns a
// link's text back into a pin id with toLatin1.
QString latin1(const std::string &text) { return QString::fromLatin1(text.c_str()); }

const QString settingsError = QStringLiteral("The module settings could not be shown.");

} // namespace

ModuleConfigView::ModuleConfigView(IMainWindow *mainWindow, ModuleConfig *moduleConfig, QWidget *parent) :
    ConfigView(parent), m_mainWindow(mainWindow), m_moduleConfig(moduleConfig)
{
    const Module *module = moduleConfig->getModule();
    setWindowTitle(latin1(module->getName()));
    if (module->hasEnable()) {
        m_enableBox = new QCheckBox(this);
        // Set before the signal is connected, so that merely opening the dialog does not run
        // enabledChanged and report a change.
        m_enableBox->setChecked(moduleConfig->isEnabled());
        m_formLayout->addRow(QStringLiteral("&Enabled:"), m_enableBox);
        connect(m_enableBox, &QCheckBox::stateChanged, this, &ModuleConfigView::enabledChanged);
    }

    // A logic or editor that fails leaves the dialog without the editor; the rest stays usable.
    try {
        // The view passes itself as the delegate, so the logic can call customValueChanged and
        // signalsChanged while createWidget is still running. A null result means that there is no
        // editor to host.
        m_customLogic = customLogicFor(this, moduleConfig);
        if (m_customLogic) {
            m_customWidget = m_customLogic->createWidget();
            m_contentLayout->addWidget(m_customWidget);
        }
    } catch (const std::exception &e) {
        // m_customLogic keeps its value when createWidget throws, so pinEnabledChanged still
        // informs the logic even though no editor is shown.
        m_customWidget = nullptr;
        mainWindow->showError(settingsError, QString::fromLocal8Bit(e.what()));
    }

    const util::GcList<PinConfiguration> &locations = module->getPinConfigurations();
    // A choice is offered only between two or more locations. With one, the grid appears without a
    // combo box; with none, m_pinGridWidget stays null, which signalsChanged checks for.
    if (locations.size() > 1) {
        m_locationCombo = new QComboBox(this);
        m_locationCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const PinConfiguration *location : locations)
            m_locationCombo->addItem(QString::number(location->getLocationValue()), location->getLocationValue());
        // Selects by the stored location value, not by position, because the values need not match
        // the item indexes. Like the filling above, this comes before the connect, so that it does
        // not trigger pinConfigChanged.
        m_locationCombo->setCurrentIndex(
            m_locationCombo->findData(moduleConfig->getPinConfiguration()->getLocationValue(), Qt::UserRole,
                                      Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_formLayout->addRow(QStringLiteral("Module location:"), m_locationCombo);
        connect(m_locationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &ModuleConfigView::pinConfigChanged);
    }
    if (!locations.empty()) {
        // An empty placeholder that fixes the grid's place in the content layout; buildPinGrid
        // swaps it for the real grid at once.
        m_pinGridWidget = new QWidget;
        m_contentLayout->addWidget(m_pinGridWidget);
        buildPinGrid();
    }
    // From here on the custom logic's callbacks count as changes by the user.
    m_built = true;
}

// Builds a complete new grid for the current pin configuration and puts it in the old one's place.
// It needs m_pinGridWidget to be set already, as it ends by replacing that widget.
void ModuleConfigView::buildPinGrid()
{
    // Null on the first run. Later this is the layout of the current m_pinGridWidget, so it has to
    // be deleted before that widget is replaced. Deleting a layout does not delete its labels and
    // boxes, which belong to the widget.
    delete m_pinGrid;
    m_pinGrid = new QGridLayout;
    m_pinGrid->setSizeConstraint(QLayout::SetFixedSize);
    // The map values are the mapper's children and go with it.
    delete m_pinMapper;
    m_pinMapper = new QSignalMapper(this);

    m_pinGrid->addWidget(new QLabel(QStringLiteral("IO"), this), 0, 0);
    m_pinGrid->addWidget(new QLabel(QStringLiteral("Pin Name"), this), 0, 1);
    m_pinGrid->addWidget(new QLabel(QStringLiteral("Pin #"), this), 0, 2);
    m_pinGrid->addWidget(new QLabel(QStringLiteral("Enable"), this), 0, 3);
    // Row 0 holds the headings.
    int row = 1;
    for (const PinConnection *connection : m_moduleConfig->getPinConfiguration()->getConnections()) {
        Signal *signal = connection->getSignal();
        m_pinGrid->addWidget(new QLabel(latin1(signal->getName()), this), row, 0);
        const PartPin *partPin = connection->getPartPin();
        // A signal can have no pin on this part. Its row spans columns 1 to 3 with one text and
        // gets neither a link nor a check box.
        if (!partPin) {
            m_pinGrid->addWidget(new QLabel(QStringLiteral("Not available"), this), row, 1, 1, 3);
            ++row;
            continue;
        }
        m_pinGrid->addWidget(new QLabel(latin1(partPin->getName()), this), row, 1);
        // The link shows the name of the package pin but carries the part pin's id, which
        // activateLink resolves.
        auto *link = new QLabel(QStringLiteral("<a href=\"") + latin1(partPin->getId()) + QStringLiteral("\">") +
                                    latin1(partPin->getPin()->getName()) + QStringLiteral("</a>"),
                                this);
        connect(link, &QLabel::linkActivated, this, &ModuleConfigView::activateLink);
        m_pinGrid->addWidget(link, row, 2);
        // Only a signal that is neither always enabled nor controlled by the logic gets a check
        // box. The other two kinds show plain text, so the user cannot change them here.
        if (signal->isAlwaysEnabled()) {
            m_pinGrid->addWidget(new QLabel(QStringLiteral("Required"), this), row, 3);
        } else if (m_moduleConfig->isSignalControlledByLogic(signal)) {
            m_pinGrid->addWidget(new QLabel(m_moduleConfig->isSignalEnabled(signal) ? QStringLiteral("Enabled")
                                                                                    : QStringLiteral("Disabled"),
                                            this),
                                 row, 3);
        } else {
            auto *box = new QCheckBox(this);
            box->setChecked(m_moduleConfig->isSignalEnabled(signal));
            // Connected after setChecked, so filling the grid changes no signal. The box calls
            // map, which looks up the PinGridMapValue set for it and passes that on through
            // mappedObject.
            connect(box, &QCheckBox::stateChanged, m_pinMapper, QOverload<>::of(&QSignalMapper::map));
            m_pinMapper->setMapping(box, new PinGridMapValue(signal, box, m_pinMapper));
            m_pinGrid->addWidget(box, row, 3);
        }
        ++row;
    }
    connect(m_pinMapper, &QSignalMapper::mappedObject, this, &ModuleConfigView::pinEnabledChanged);

    // The labels and boxes were created as children of the dialog; setLayout makes them children
    // of this widget, so they go when it goes.
    auto *widget = new QWidget(this);
    widget->setLayout(m_pinGrid);
    replaceWidget(m_pinGridWidget, widget);
    m_pinGridWidget = widget;
}

void ModuleConfigView::enabledChanged()
{
    const bool on = m_enableBox->isChecked();
    // The message only informs: it offers nothing but OK, and the module is disabled afterwards
    // however it is closed.
    if (!on && m_moduleConfig->getModule()->isDebug()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Debug interface disabled"),
                        QStringLiteral("You are disabling the debug interface.\n"
                                       "Please be aware that the chip may be hard to get in touch with. It may be "
                                       "necessary to use the \"unlock\" feature in quillon Zirodiriz to access the "
                                       "debug interface again."),
                        QMessageBox::Ok);
        box.exec();
    }
    m_moduleConfig->setEnabled(on);
    m_mainWindow->configChanged();
}

void ModuleConfigView::pinConfigChanged()
{
    // The index is -1 when nothing is selected, and then there is no location to apply.
    const int index = m_locationCombo->currentIndex();
    if (index < 0)
        return;
    const int value = m_locationCombo->itemData(index).toInt();
    // The configuration must be set before the rebuild, because buildPinGrid reads its rows from
    // it.
    m_moduleConfig->setPinConfiguration(m_moduleConfig->getModule()->getPinConfiguration(value));
    buildPinGrid();
    m_mainWindow->configChanged();
}

void ModuleConfigView::pinEnabledChanged(QObject *object)
{
    // The mapper delivers a plain QObject. Anything but a PinGridMapValue, null included, is
    // logged and leaves the configuration unchanged.
    auto *value = dynamic_cast<PinGridMapValue *>(object);
    if (!value) {
        std::cerr << "ModuleConfigView::pinEnabledChanged: Not supposed to happen, got "
                  << (object ? object->objectName().toStdString() : std::string()) << std::endl;
        return;
    }
    const bool on = value->m_checkBox->isChecked();
    m_moduleConfig->setSignalEnabled(value->m_signal, on);
    m_mainWindow->configChanged();
    // The logic comes last, when the configuration already holds the new state. If it answers with
    // signalsChanged, the grid is rebuilt and value is deleted with its mapper, so value must not
    // be used after this call.
    if (m_customLogic)
        m_customLogic->signalEnableChanged(value->m_signal, on);
}

void ModuleConfigView::activateLink(const QString &link)
{
    // Both the lookup of the id and the opening of the pin's dialog are covered: a BaseException
    // from either becomes an error message.
    try {
        m_mainWindow->showPinConfig(PartPin::fromId(link.toLatin1().toStdString()));
    } catch (const util::BaseException &e) {
        m_mainWindow->showError(QStringLiteral("The pin could not be shown."), QString::fromLatin1(e.what()));
    }
}

void ModuleConfigView::customValueChanged()
{
    if (m_built)
        m_mainWindow->configChanged();
}

void ModuleConfigView::signalsChanged()
{
    // During construction the grid is either not built yet or about to be, so the call can be
    // ignored.
    if (m_built && m_pinGridWidget)
        buildPinGrid();
}

} // namespace chip_config
