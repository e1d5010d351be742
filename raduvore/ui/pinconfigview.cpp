/*
 * Fills the dialog in one of two ways: a GPIO pin gets a grid of its signals, which showSignals()
 * builds anew at construction and on each styleColor() call, and other pins get one fixed label.
 * The state dropdown outlives these rebuilds; it is lifted out of the old grid and put into the
 * new one if there are signals. A clicked module link goes through activateLink() to the main
 * window.
 */
#include "raduvore/ui/pinconfigview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/pinconfigstatedropdown.h"
#include "util/exceptions.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

namespace chip_config {

namespace {

QString latin1(const std::string &text) { return QString::fromLatin1(text.c_str()); }

} // namespace

PinConfigView::PinConfigView(IMainWindow *mainWindow, PinConfig *pinConfig, QWidget *parent) :
    ConfigView(parent), m_mainWindow(mainWindow), m_pinConfig(pinConfig)
{
    const PartPin *partPin = pinConfig->getPartPin();
    setWindowTitle(QStringLiteral("Pin ") + latin1(partPin->getPin()->getName()) + QStringLiteral(" - ") +
                   latin1(partPin->getName()));
    if (partPin->isGpio()) {
        m_stateDropdown = new PinConfigStateDropdown(mainWindow, pinConfig);
        // showSignals() replaces m_signalWidget, so an empty one has to be in the layout before
        // the first call.
        m_signalWidget = new QWidget(this);
        m_contentLayout->addWidget(m_signalWidget);
        showSignals(mainWindow->chipConfig()->getConnectedSignals(partPin));
    } else {
        auto *label = new QLabel(
            QStringLiteral("This is a %1 pin, and thus has no configuration.").arg(latin1(partPin->getType())), this);
        m_contentLayout->addWidget(label);
    }
}

// The dropdown has no parent while the pin carries no signal.
PinConfigView::~PinConfigView()
{
    if (m_stateDropdown && !m_stateDropdown->parent())
        delete m_stateDropdown;
}

// Needs a GPIO pin, since m_stateDropdown is used without a null check.
void PinConfigView::showSignals(const util::GcList<Signal> &signalList)
{
    // Taken out first, so that the dropdown is no child of the old widget when that is replaced
    // and keeps its selection and connection.
    m_stateDropdown->setParent(nullptr);
    // Deleting a layout does not delete the widgets it arranged; on the first call the pointer is
    // null and nothing happens.
    delete m_signalGrid;
    m_signalGrid = new QGridLayout;
    if (signalList.empty()) {
        m_signalGrid->addWidget(
            new QLabel(
                QStringLiteral("This pin is not used by any module. To be able to configure it anyway, use GPIO."),
                this),
            0, 0, 1, 1);
        // If another item was selected, this stores a null state and calls configChanged(), so a
        // pin that loses its last signal loses its state too.
        m_stateDropdown->selectDefault();
    } else {
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Pin configuration:"), m_stateDropdown);
        m_signalGrid->addLayout(form, 0, 0, 1, 2);
        m_signalGrid->addWidget(new QLabel(QStringLiteral("Module"), this), 1, 0);
        m_signalGrid->addWidget(new QLabel(QStringLiteral("Signal"), this), 1, 1);
        // Row 0 holds the dropdown and row 1 the headings, so three signals fill rows 2 to 4.
        int row = 2;
        for (const Signal *signal : signalList) {
            const QString moduleName = latin1(signal->getModule()->getName());
            auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(moduleName), this);
            connect(link, &QLabel::linkActivated, this, &PinConfigView::activateLink);
            m_signalGrid->addWidget(link, row, 0);
            m_signalGrid->addWidget(new QLabel(latin1(signal->getName()), this), row, 1);
            ++row;
        }
    }
    auto *widget = new QWidget(this);
    widget->setLayout(m_signalGrid);
    // The grid's widgets move into the new widget; the old one takes only what is left in it.
    replaceWidget(m_signalWidget, widget);
    m_signalWidget = widget;
    // A widget taken from its parent is hidden; shown again only where it is part of the grid.
    if (!signalList.empty())
        m_stateDropdown->show();
}

void PinConfigView::styleColor(AllConnections *connections)
{
    if (!m_stateDropdown)
        return;
    showSignals(connections->getSignals(m_pinConfig->getPartPin()));
}

void PinConfigView::activateLink(const QString &link)
{
    try {
        // The link is the module name that showSignals() put into the label, so the lookup goes by
        // name.
        Module *module = m_pinConfig->getPartPin()->getPart()->getModule(link.toLatin1().toStdString());
        m_mainWindow->showModuleConfig(module);
    } catch (const util::BaseException &e) {
        m_mainWindow->showError(QStringLiteral("The module could not be shown."), QString::fromLatin1(e.what()));
    }
}

} // namespace chip_config
