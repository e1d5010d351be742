/*
 * Fills the dialog that lists the GPIO pins of the open project and refreshes it from snapshots of
 * the connections. The constructor takes a first snapshot itself; later ones arrive through the
 * styleColor slot. Each snapshot is matched against the present rows: when they show the same pin
 * configurations in the same order, the rows update their texts, otherwise the table and its rows
 * are built again. That works because m_rows runs parallel to the sorted pin list. A row creates
 * its cells, places them in the shared grid and leads a clicked module link back to the main
 * window.
 */
#include "allpinconfigview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/pinconfigstatedropdown.h"
#include "util/exceptions.h"
#include "util/screenfit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace chip_config {

namespace {

QString fromText(const std::string &text) { return QString::fromLatin1(text.data(), int(text.size())); }

} // namespace

AllPinConfigView::AllPinConfigView(IMainWindow *mainWindow, QWidget *parent) :
    QDialog(parent), m_mainWindow(mainWindow), m_scrollArea(nullptr)
{
    auto *outer = new QGridLayout;
    // Must exist before the first styleColor call, which puts the table into it.
    m_scrollArea = new QScrollArea(this);
    setWindowTitle("quillon Zovozado Pin Configuration");
    {
        // The snapshot lives for this block only. That is enough, because styleColor copies the
        // signal lists and keeps no pointer to the snapshot.
        AllConnections connections(mainWindow->chipConfig());
        styleColor(&connections);
    }
    util::fitToScreen(this, QSize(1150, 1000));
    auto *closeButton = new QPushButton("Close", this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    outer->setColumnStretch(0, 1);
    outer->addWidget(m_scrollArea, 0, 0, 1, 2);
    outer->addWidget(closeButton, 1, 1);
    setLayout(outer);
}

void AllPinConfigView::styleColor(AllConnections *connections)
{
    const Part *part = m_mainWindow->chipConfig()->getPart();
    std::vector<PartPin *> partPins;
    for (PartPin *partPin : part->getPartPins()) {
        if (partPin->isGpio())
            partPins.push_back(partPin);
    }
    // The order decides both the grouping by port and the pairing with m_rows by index, so it has
    // to come out the same on every call. The stable sort keeps pins that compare equal in the
    // part's own order.
    std::stable_sort(partPins.begin(), partPins.end(), partPinLessThan);
    auto signalsOn = [connections](const PartPin *partPin) {
        const AllConnections::SignalList &signalList = connections->getSignals(partPin);
        return QList<Signal *>(signalList.begin(), signalList.end());
    };
    if (hasRowsFor(partPins)) {
        for (int index = 0; index < m_rows.size(); ++index)
            m_rows[index]->showSignals(signalsOn(partPins[size_t(index)]));
        return;
    }

    // The rows of the previous build have no cells left; release them rather than let them pile up.
    qDeleteAll(findChildren<AllPinConfigViewRow *>(QString(), Qt::FindDirectChildrenOnly));
    // The pointers in the list dangle after the deletion above.
    m_rows.clear();

    m_table = new QGridLayout;
    m_table->setHorizontalSpacing(10);
    m_table->setVerticalSpacing(5);
    // The scroll area does not resize its content by default, so the layout itself keeps the table
    // at its size hint.
    m_table->setSizeConstraint(QLayout::SetFixedSize);

    int row = 0;
    // No pin has been placed yet, so the first one differs and gets a header. With ports 0, 0, 1
    // the headers land in rows 0 and 3 and the pins in rows 1, 2 and 4.
    int lastPort = -1;
    for (PartPin *partPin : partPins) {
        if (partPin->getPort() != lastPort) {
            addHeaderRow(row);
            ++row;
        }
        m_rows.append(new AllPinConfigViewRow(m_mainWindow, m_mainWindow->chipConfig()->getPinConfig(partPin), m_table,
                                              row, signalsOn(partPin), this));
        ++row;
        lastPort = partPin->getPort();
    }

    m_tableWidget = new QWidget(this);
    // Installing the layout makes the table widget the parent of the cells that the rows have
    // added, so they are deleted with it and not with their row.
    m_tableWidget->setLayout(m_table);
    QScrollBar *scrollBar = m_scrollArea->verticalScrollBar();
    if (!scrollBar)
        throw util::IllegalStateException("was expecting a scroll bar...");
    // Read before the exchange, because setWidget deletes the former table and scrolls back to the
    // top.
    const int position = scrollBar->sliderPosition();
    m_scrollArea->setWidget(m_tableWidget);
    scrollBar->setSliderPosition(position);
}

// Compares the pin configurations by address and position. Another project for the same part has
// its own configuration objects, so it gets new rows instead of rows that point into the former
// project.
bool AllPinConfigView::hasRowsFor(const std::vector<PartPin *> &partPins) const
{
    if (!m_tableWidget || size_t(m_rows.size()) != partPins.size())
        return false;
    const ChipConfig *chipConfig = m_mainWindow->chipConfig();
    for (size_t index = 0; index < partPins.size(); ++index) {
        if (m_rows[int(index)]->getPinConfig() != chipConfig->getPinConfig(partPins[index]))
            return false;
    }
    return true;
}

void AllPinConfigView::addHeaderRow(int row)
{
    addHeader(row, 1, "Pin name", 1);
    addHeader(row, 2, "Pin #", 1);
    addHeader(row, 3, "Pin configuration", 1);
    addHeader(row, 4, "Default value", 1);
    // Spans two columns: the module links in column 5 and the signal names in column 6.
    addHeader(row, 5, "Connected signals", 2);
}

void AllPinConfigView::addHeader(int row, int column, const QString &text, int columnSpan)
{
    m_table->addWidget(new QLabel("<b>" + text + "</b>"), row, column, 1, columnSpan);
}

// The cells go into a grid that has no widget yet; styleColor installs it once the rows are
// complete. The texts that depend on connections are left to showSignals, so a new row and a
// refreshed one are filled by the same code.
AllPinConfigViewRow::AllPinConfigViewRow(IMainWindow *mainWindow, PinConfig *pinConfig, QGridLayout *table, int row,
                                         const QList<Signal *> &signalList, QWidget *parent) :
    QWidget(parent),
    m_mainWindow(mainWindow), m_pinConfig(pinConfig), m_table(table), m_row(row),
    m_stateDropdown(new PinConfigStateDropdown(mainWindow, pinConfig)), m_defaultLabel(new QLabel(this)),
    m_linkLabel(new QLabel(this)), m_namesLabel(new QLabel(this))
{
    const PartPin *partPin = pinConfig->getPartPin();
    table->addWidget(new QLabel(fromText(partPin->getName()), this), row, 1);
    table->addWidget(new QLabel(fromText(partPin->getPin()->getName()), this), row, 2);
    table->addWidget(m_stateDropdown, row, 3);
    table->addWidget(m_defaultLabel, row, 4);
    connect(m_linkLabel, &QLabel::linkActivated, this, &AllPinConfigViewRow::activateLink);
    table->addWidget(m_linkLabel, row, 5);
    table->addWidget(m_namesLabel, row, 6);
    showSignals(signalList);
}

void AllPinConfigViewRow::showSignals(const QList<Signal *> &signalList)
{
    // A state chosen elsewhere (a pin dialog) shows here too.
    m_stateDropdown->showStoredState();
    util::GcList<Signal> routed(signalList.begin(), signalList.end());
    m_defaultLabel->setText(fromText(PinConfigState::getDefaultForSignals(routed)->getDescription()));
    QString links;
    QString names;
    // Both labels get one line per signal, so a module appears again for each of its signals and
    // the lines stay level. For TX and RX of USART0 the links read USART0 twice, beside TX and RX.
    for (const Signal *signal : signalList) {
        if (!links.isEmpty()) {
            links += "<br/>";
            names += '\n';
        }
        const QString moduleName = fromText(signal->getModule()->getName());
        links += "<a href=\"" + moduleName + "\">" + moduleName + "</a>";
        names += fromText(signal->getName());
    }
    m_linkLabel->setText(links);
    m_namesLabel->setText(names);
}

// The link is the module name that showSignals wrote into the anchor. Converting it back to
// Latin-1 reverses fromText, so the lookup gets the bytes of the original name.
void AllPinConfigViewRow::activateLink(const QString &link)
{
    const QByteArray name = link.toLatin1();
    m_mainWindow->showModuleConfig(m_pinConfig->getPartPin()->getPart()->getModule(name.toStdString()));
}

} // namespace chip_config
