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

QString latin1(const std::string &text) { return QString::fromLatin1(text.c_str()); }

const QString settingsError = QStringLiteral("The module settings could not be shown.");

} // namespace

ModuleConfigView::ModuleConfigView(IMainWindow *mainWindow, ModuleConfig *moduleConfig, QWidget *parent) :
    ConfigView(parent), mainWindow(mainWindow), moduleConfig(moduleConfig)
{
    const Module *module = moduleConfig->getModule();
    setWindowTitle(latin1(module->getName()));
    if (module->hasEnable()) {
        enableBox = new QCheckBox(this);
        enableBox->setChecked(moduleConfig->isEnabled());
        formLayout->addRow(QStringLiteral("&Enabled:"), enableBox);
        connect(enableBox, &QCheckBox::stateChanged, this, &ModuleConfigView::enabledChanged);
    }

    // A logic or editor that fails leaves the dialog without the editor; the rest stays usable.
    try {
        customLogic = customLogicFor(this, moduleConfig);
        if (customLogic) {
            customWidget = customLogic->createWidget();
            contentLayout->addWidget(customWidget);
        }
    } catch (const std::exception &e) {
        customWidget = nullptr;
        mainWindow->showError(settingsError, QString::fromLocal8Bit(e.what()));
    }

    const util::GcList<PinConfiguration> &locations = module->getPinConfigurations();
    if (locations.size() > 1) {
        locationCombo = new QComboBox(this);
        locationCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const PinConfiguration *location : locations)
            locationCombo->addItem(QString::number(location->getLocationValue()), location->getLocationValue());
        locationCombo->setCurrentIndex(locationCombo->findData(moduleConfig->getPinConfiguration()->getLocationValue(),
                                                               Qt::UserRole,
                                                               Qt::MatchExactly | Qt::MatchCaseSensitive));
        formLayout->addRow(QStringLiteral("Module location:"), locationCombo);
        connect(locationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &ModuleConfigView::pinConfigChanged);
    }
    if (!locations.empty()) {
        pinGridWidget = new QWidget;
        contentLayout->addWidget(pinGridWidget);
        buildPinGrid();
    }
    built = true;
}

void ModuleConfigView::buildPinGrid()
{
    delete pinGrid;
    pinGrid = new QGridLayout;
    pinGrid->setSizeConstraint(QLayout::SetFixedSize);
    // The map values are the mapper's children and go with it.
    delete pinMapper;
    pinMapper = new QSignalMapper(this);

    pinGrid->addWidget(new QLabel(QStringLiteral("IO"), this), 0, 0);
    pinGrid->addWidget(new QLabel(QStringLiteral("Pin Name"), this), 0, 1);
    pinGrid->addWidget(new QLabel(QStringLiteral("Pin #"), this), 0, 2);
    pinGrid->addWidget(new QLabel(QStringLiteral("Enable"), this), 0, 3);
    int row = 1;
    for (const PinConnection *connection : moduleConfig->getPinConfiguration()->getConnections()) {
        Signal *signal = connection->getSignal();
        pinGrid->addWidget(new QLabel(latin1(signal->getName()), this), row, 0);
        const PartPin *partPin = connection->getPartPin();
        if (!partPin) {
            pinGrid->addWidget(new QLabel(QStringLiteral("Not available"), this), row, 1, 1, 3);
            ++row;
            continue;
        }
        pinGrid->addWidget(new QLabel(latin1(partPin->getName()), this), row, 1);
        auto *link = new QLabel(QStringLiteral("<a href=\"") + latin1(partPin->getId()) + QStringLiteral("\">") +
                                    latin1(partPin->getPin()->getName()) + QStringLiteral("</a>"),
                                this);
        connect(link, &QLabel::linkActivated, this, &ModuleConfigView::activateLink);
        pinGrid->addWidget(link, row, 2);
        if (signal->isAlwaysEnabled()) {
            pinGrid->addWidget(new QLabel(QStringLiteral("Required"), this), row, 3);
        } else if (moduleConfig->isSignalControlledByLogic(signal)) {
            pinGrid->addWidget(new QLabel(moduleConfig->isSignalEnabled(signal) ? QStringLiteral("Enabled")
                                                                                : QStringLiteral("Disabled"),
                                          this),
                               row, 3);
        } else {
            auto *box = new QCheckBox(this);
            box->setChecked(moduleConfig->isSignalEnabled(signal));
            connect(box, &QCheckBox::stateChanged, pinMapper, QOverload<>::of(&QSignalMapper::map));
            pinMapper->setMapping(box, new PinGridMapValue(signal, box, pinMapper));
            pinGrid->addWidget(box, row, 3);
        }
        ++row;
    }
    connect(pinMapper, &QSignalMapper::mappedObject, this, &ModuleConfigView::pinEnabledChanged);

    auto *widget = new QWidget(this);
    widget->setLayout(pinGrid);
    replaceWidget(pinGridWidget, widget);
    pinGridWidget = widget;
}

void ModuleConfigView::enabledChanged()
{
    const bool on = enableBox->isChecked();
    if (!on && moduleConfig->getModule()->isDebug()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Debug interface disabled"),
                        QStringLiteral("You are disabling the debug interface.\n"
                                       "Please be aware that the chip may be hard to get in touch with. It may be "
                                       "necessary to use the \"unlock\" feature in quillon Zirodiriz to access the "
                                       "debug interface again."),
                        QMessageBox::Ok);
        box.exec();
    }
    moduleConfig->setEnabled(on);
    mainWindow->configChanged();
}

void ModuleConfigView::pinConfigChanged()
{
    const int index = locationCombo->currentIndex();
    if (index < 0)
        return;
    const int value = locationCombo->itemData(index).toInt();
    moduleConfig->setPinConfiguration(moduleConfig->getModule()->getPinConfiguration(value));
    buildPinGrid();
    mainWindow->configChanged();
}

void ModuleConfigView::pinEnabledChanged(QObject *object)
{
    auto *value = dynamic_cast<PinGridMapValue *>(object);
    if (!value) {
        std::cerr << "ModuleConfigView::pinEnabledChanged: Not supposed to happen, got "
                  << (object ? object->objectName().toStdString() : std::string()) << std::endl;
        return;
    }
    const bool on = value->checkBox->isChecked();
    moduleConfig->setSignalEnabled(value->signal, on);
    mainWindow->configChanged();
    if (customLogic)
        customLogic->signalEnableChanged(value->signal, on);
}

void ModuleConfigView::activateLink(const QString &link)
{
    try {
        mainWindow->showPinConfig(PartPin::fromId(link.toLatin1().toStdString()));
    } catch (const util::BaseException &e) {
        mainWindow->showError(QStringLiteral("The pin could not be shown."), QString::fromLatin1(e.what()));
    }
}

void ModuleConfigView::customValueChanged()
{
    if (built)
        mainWindow->configChanged();
}

void ModuleConfigView::signalsChanged()
{
    if (built && pinGridWidget)
        buildPinGrid();
}

} // namespace chip_config
