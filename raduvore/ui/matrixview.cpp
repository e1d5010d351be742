/*
 * Shows a dialog with a grid of one row for each GPIO pin and one column for each group of
 * modules, where a cell lists the signals that can be routed to that pin. A refresh runs in two
 * stages: the project is first flattened into a list of pins and landings (signal, location, row,
 * column), and only then are widgets touched. If the landings fit the widgets on display, just
 * their texts are renewed; otherwise a new table is built and put into the scroll area. Column
 * names, the column count of the last table, its pins and its map of cells are kept between
 * refreshes to make that choice. Printing and PDF export draw the same table widget, page by page.
 */
#include "raduvore/ui/matrixview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/pinconnection.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/reports/printoutput.h"
#include "util/exceptions.h"
#include "util/screenfit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace chip_config {

MatrixView::MatrixView(IMainWindow *mainWindow, QWidget *parent) : QDialog(parent), m_mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("quillon Zovozado Pin Matrix"));
    initCategories();
    // The positions matter: buildGrid puts analog signals into column 2 by number, and columns for
    // module groups are appended from 3 on.
    m_columnNames = {"Pin #", "Pin Name", "Analog"};

    m_mainLayout = new QVBoxLayout(this);
    m_modeLayout = new QFormLayout;
    m_modeSelector = new QComboBox(this);
    m_modeSelector->addItem(QIcon(), QStringLiteral("All modules and signals"));
    m_modeSelector->addItem(QIcon(), QStringLiteral("Only enabled modules and signals"));
    // Connected only after the items are added, because the first addItem makes index 0 current
    // and would call the slot before the scroll area exists.
    connect(m_modeSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MatrixView::modeSelectorChanged);
    m_modeLayout->addRow(QStringLiteral("What to show:"), m_modeSelector);
    m_mainLayout->addLayout(m_modeLayout);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_mainLayout->addWidget(m_scrollArea);

    auto *buttonBar = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttonBar);
    buttonLayout->addStretch(5);
    auto *printButton = new QPushButton(QIcon(QStringLiteral(":/res/fileprint.png")), QStringLiteral("Print"));
    connect(printButton, &QPushButton::clicked, this, &MatrixView::print);
    buttonLayout->addWidget(printButton);
    auto *pdfButton = new QPushButton(QIcon(QStringLiteral(":/res/exportpdf.png")), QStringLiteral("PDF"));
    connect(pdfButton, &QPushButton::clicked, this, &MatrixView::exportPdf);
    buttonLayout->addWidget(pdfButton);
    auto *closeButton = new QPushButton(QStringLiteral("Close"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    buttonLayout->addWidget(closeButton);
    m_mainLayout->addWidget(buttonBar);

    rebuild();
    util::fitToScreen(this, QSize(1150, 1000));
}

// Module types listed here share a column, so I2C and USART signals both land under
// "Communication". A type that is not listed gets a column of its own, headed by the type itself.
void MatrixView::initCategories()
{
    for (const char *type : {"LEUART", "I2C", "USART", "UART"})
        m_categories[type] = "Communication";
    for (const char *type : {"PCNT", "LETIMER", "TIMER"})
        m_categories[type] = "Timers";
    for (const char *type : {"CMU", "ACMP"})
        m_categories[type] = "Other";
    m_categories["DBG"] = "Debug";
}

void MatrixView::rebuild()
{
    // The connections live on the stack only for this refresh, so nothing reached from styleColor
    // may keep the pointer.
    AllConnections connections(m_mainWindow->chipConfig());
    styleColor(&connections);
}

void MatrixView::modeSelectorChanged(int index)
{
    if (index != 0 && index != 1) {
        std::cerr << "Unknown choice for MatrixView modeSelector: " << index << std::endl;
        return;
    }
    // The mode has to be set before rebuild, since buildGrid filters by it, so the old value is
    // remembered for the way back.
    const bool previous = m_onlyEnabled;
    m_onlyEnabled = index == 1;
    try {
        rebuild();
    } catch (const std::exception &e) {
        // A project whose routing cannot be read keeps the table and the mode it had.
        m_onlyEnabled = previous;
        // Without the blocker, putting the selector back would enter this slot again and start
        // another rebuild.
        const QSignalBlocker blocker(m_modeSelector);
        m_modeSelector->setCurrentIndex(previous ? 1 : 0);
        m_mainWindow->showError(QStringLiteral("The pin matrix could not be shown."), QString::fromLatin1(e.what()));
    }
}

// Also the way to refresh with connections that the caller has already worked out. An exception
// from buildGrid leaves the widgets on display untouched, because they are changed only after it
// returns.
void MatrixView::styleColor(AllConnections *connections)
{
    TracedVector<PartPin *> pins;
    TracedVector<Landing> landings;
    buildGrid(connections, pins, landings);
    if (hasShapeOf(pins, landings)) {
        // Only bold, numbers and colour can differ: the cells stay, and so do both scroll positions.
        showLandings(landings);
        return;
    }

    buildTable(pins, landings);
    showLandings(landings);
    m_tableWidget = new QWidget(this);
    // Setting the layout also makes the labels and cells, created as children of the dialog,
    // children of the table widget, so they go away together with it.
    m_tableWidget->setLayout(m_table);
    QScrollBar *vertical = m_scrollArea->verticalScrollBar();
    QScrollBar *horizontal = m_scrollArea->horizontalScrollBar();
    // Read before setWidget, which deletes the previous table and sends both scroll bars back to
    // the start.
    const int verticalPosition = vertical->sliderPosition();
    const int horizontalPosition = horizontal->sliderPosition();
    m_scrollArea->setWidget(m_tableWidget);
    vertical->setSliderPosition(verticalPosition);
    horizontal->setSliderPosition(horizontalPosition);
}

// Appends to pins and landings in project order: modules, then their locations, then the
// connections of each. That order decides how entries are stacked in a cell, and hasShapeOf relies
// on it. It can also add columns through columnFor.
void MatrixView::buildGrid(AllConnections *connections, TracedVector<PartPin *> &pins, TracedVector<Landing> &landings)
{
    const ChipConfig *chipConfig = m_mainWindow->chipConfig();
    const Part *part = chipConfig->getPart();

    for (PartPin *partPin : part->getPartPins()) {
        if (!partPin->isGpio())
            continue;
        pins.push_back(partPin);
        // Taken after the push, so the first pin gets row 1; row 0 holds the headers.
        m_rowOfPin[partPin] = int(pins.size());
    }

    for (ModuleConfig *moduleConfig : chipConfig->getModuleConfigs()) {
        const bool enabled = moduleConfig->isEnabled();
        if (m_onlyEnabled && !enabled)
            continue;
        const Module *module = moduleConfig->getModule();
        const size_t locationCount = module->getPinConfigurations().size();
        // Asked only of enabled modules: the location of a disabled one is never selected.
        const PinConfiguration *selectedLocation =
            enabled && locationCount ? moduleConfig->getPinConfiguration() : nullptr;
        for (const PinConfiguration *location : module->getPinConfigurations()) {
            const bool selected = location == selectedLocation;
            for (const PinConnection *connection : location->getConnections()) {
                PartPin *partPin = connection->getPartPin();
                if (!partPin)
                    continue;
                Signal *signal = connection->getSignal();
                // Current means the signal is enabled and this is the location its module has
                // selected; the other locations of the signal are still listed, but not as
                // current.
                const bool current = selected && moduleConfig->isSignalEnabled(signal);
                if (m_onlyEnabled && !moduleConfig->isSignalEnabled(signal))
                    continue;
                const auto found = m_rowOfPin.find(partPin);
                // Pins that are not GPIO have no row, so a connection to one is reported on
                // standard output and left out.
                if (found == m_rowOfPin.end()) {
                    std::cout << "Trying to use partPin " << partPin->getName() << " for " << module->getName()
                              << std::endl;
                    continue;
                }
                // Only a connection in use can conflict, and it does when the pin carries more
                // than one signal.
                const bool conflict = current && connections->getSignals(partPin).size() > 1;
                const bool analog = signal->getType() == Signal::ANALOG;
                const int column = analog ? 2 : columnFor(module);
                // With a single location the number tells nothing, so it is hidden, as it is for
                // analog signals.
                const bool show = locationCount != 1 && !analog;
                landings.push_back(
                    {found->second, column, signal, location->getLocationValue(), current, conflict, show});
            }
        }
    }
}

// Tells whether the present widgets can take the landings as they are: same columns, same pins in
// the same order, same cells, and the same signals in the same order within each cell. A false
// answer only costs a new table.
bool MatrixView::hasShapeOf(const TracedVector<PartPin *> &pins, const TracedVector<Landing> &landings) const
{
    if (!m_tableWidget || m_tableColumns != m_columnNames.size() || m_tablePins != pins)
        return false;
    // Entries are made in the order their signals first land in a cell, so each landing names either
    // an entry already met or the cell's next one.
    std::map<const MatrixViewCell *, int> entriesMet;
    for (const Landing &landing : landings) {
        const auto found = m_cellOfPlace.find({landing.row, landing.column});
        if (found == m_cellOfPlace.end())
            return false;
        const QList<MatrixViewCellEntry *> &entries = found->second->cellEntries();
        // Starts at 0 for a cell not met before. With entries A, B, the landings A, B, A raise it
        // to 1, then 2, and the last A is found among those already met. Landings that begin with
        // B fail at once, since entry 0 is A.
        int &met = entriesMet[found->second];
        int index = 0;
        while (index < met && entries[index]->getSignal() != landing.signal)
            ++index;
        if (index == met) {
            if (met == entries.size() || entries[met]->getSignal() != landing.signal)
                return false;
            ++met;
        }
    }
    // A cell that no landing reached would stay behind empty, so the table must be rebuilt. The
    // loop below does the same for single entries left over.
    if (entriesMet.size() != m_cellOfPlace.size())
        return false;
    for (const auto &cell : entriesMet) {
        if (cell.second != cell.first->cellEntries().size())
            return false;
    }
    return true;
}

void MatrixView::buildTable(const TracedVector<PartPin *> &pins, const TracedVector<Landing> &landings)
{
    m_table = new QGridLayout;
    m_table->setHorizontalSpacing(10);
    m_table->setVerticalSpacing(5);
    m_table->setSizeConstraint(QLayout::SetFixedSize);
    for (int column = 0; column < int(m_columnNames.size()); ++column)
        addHeader(column);
    // Recorded so that a column added later by columnFor makes hasShapeOf fail and brings in the
    // missing header.
    m_tableColumns = m_columnNames.size();

    int row = 1;
    for (PartPin *partPin : pins) {
        m_table->addWidget(new QLabel(fromLatin1Text(partPin->getPin()->getName()), this), row, 0);
        m_table->addWidget(new QLabel(fromLatin1Text(partPin->getName()), this), row, 1);
        ++row;
    }
    m_tablePins = pins;

    // The old pointers belong to the table about to be replaced, so they must go before new cells
    // are entered.
    m_cellOfPlace.clear();
    for (const Landing &landing : landings) {
        // A new key yields a null pointer, which is filled here through the reference; further
        // landings in the same place reuse that cell.
        MatrixViewCell *&cell = m_cellOfPlace[{landing.row, landing.column}];
        if (!cell)
            cell = cellAt(landing.row, landing.column);
    }
}

// Requires a cell for each landing's place, which either hasShapeOf or buildTable has just
// ensured; at() throws otherwise.
void MatrixView::showLandings(const TracedVector<Landing> &landings)
{
    // Cells may be reused, and addLocation appends: without clearing, "0/1" would become "0/1/0/1"
    // on the next refresh.
    for (const auto &place : m_cellOfPlace)
        place.second->clearLocations();
    for (const Landing &landing : landings) {
        m_cellOfPlace.at({landing.row, landing.column})
            ->addLocation(landing.signal, landing.location, landing.current, landing.conflict, landing.show);
    }
    for (const auto &place : m_cellOfPlace)
        place.second->updateTexts();
}

// Turns the module type into its category, or keeps the type if it has none, and looks up that
// name's column. If a USART is the first to need a column, "Communication" becomes column 3, and a
// later I2C gets 3 again.
int MatrixView::columnFor(const Module *module)
{
    std::string key = module->getType();
    const auto category = m_categories.find(key);
    if (category != m_categories.end())
        key = category->second;
    const auto found = m_columnOfName.find(key);
    if (found != m_columnOfName.end())
        return found->second;
    const int column = addColumn(key);
    m_columnOfName[key] = column;
    return column;
}

// Columns are only appended, so the numbers held in m_columnOfName stay valid. A column remains
// even when the mode leaves it without signals.
int MatrixView::addColumn(const std::string &name)
{
    // Its header comes with the next table built, which every new column asks for.
    m_columnNames.push_back(name);
    return int(m_columnNames.size()) - 1;
}

void MatrixView::addHeader(int column) { m_table->addWidget(headerLabel(m_columnNames[size_t(column)]), 0, column); }

QLabel *MatrixView::headerLabel(const std::string &text)
{
    return new QLabel(QStringLiteral("<b>") + fromLatin1Text(text) + QStringLiteral("</b>"), this);
}

// Returns the cell at the place, creating it if the place is empty. Anything else already there,
// such as a pin label, raises IllegalArgumentException with the row and column.
MatrixViewCell *MatrixView::cellAt(int row, int column)
{
    QLayoutItem *item = m_table->itemAtPosition(row, column);
    if (!item) {
        auto *cell = new MatrixViewCell(this);
        m_table->addWidget(cell, row, column);
        return cell;
    }
    const std::string place = std::to_string(row) + ", " + std::to_string(column);
    if (!item->widget())
        throw util::IllegalArgumentException("The QLayoutItem in position " + place + " is not a QWidgetItem");
    auto *cell = qobject_cast<MatrixViewCell *>(item->widget());
    if (!cell)
        throw util::IllegalArgumentException("The QWidget in position " + place + " is not a MatrixViewCell");
    return cell;
}

// Cuts the table into strips as high as a page. A height of 2500 on pages of 1000 gives strips at
// 0, 1000 and 2000, the last one 500 high. False means that painting could not begin, a page could
// not be opened, or the painter could not finish.
bool MatrixView::render(QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // The page height in device units (PdmHeight).
    const int pageHeight = printer->height();
    const int width = m_tableWidget->width();
    const int height = m_tableWidget->height();
    bool pagesOpened = true;
    // The test of pageHeight prevents an endless loop, as y would never grow with a height of 0.
    for (int y = 0; y < height && pageHeight > 0; y += pageHeight) {
        if (y > 0 && !printer->newPage()) {
            pagesOpened = false;
            break;
        }
        m_tableWidget->render(&painter, QPoint(0, 0), QRegion(0, y, width, std::min(pageHeight, height - y)),
                              QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // The painter is ended first, so the output is closed even after a page failed to open.
    return painter.end() && pagesOpened;
}

void MatrixView::print()
{
    printWithDialog(this, QStringLiteral("Print Matrix View"), m_mainWindow,
                    [this](QPrinter *printer) { return render(printer); });
}

void MatrixView::exportPdf()
{
    // render does not scale, so screen resolution keeps the table at about its size on screen.
    exportPdfWithDialog(this, QStringLiteral("Export Matrix as PDF"), QPrinter::ScreenResolution, m_mainWindow,
                        [this](QPrinter *printer) { return render(printer); });
}

MatrixViewCell::MatrixViewCell(QWidget *parent) : QWidget(parent), m_entryLayout(new QVBoxLayout(this))
{
    m_entryLayout->setSpacing(0);
    m_entryLayout->setContentsMargins(0, 0, 0, 0);
    // Makes the cell follow the size of its entries as their texts change.
    m_entryLayout->setSizeConstraint(QLayout::SetFixedSize);
}

// Compares signals by address, not by name; null if the signal has no entry in this cell yet.
MatrixViewCellEntry *MatrixViewCell::entryFor(const Signal *signal) const
{
    for (MatrixViewCellEntry *entry : m_entries) {
        if (entry->m_signal == signal)
            return entry;
    }
    return nullptr;
}

// Collects one more location for the signal, creating its entry at the bottom of the cell on first
// use. The label does not change until updateTexts runs.
void MatrixViewCell::addLocation(Signal *signal, int location, bool current, bool conflict, bool show)
{
    MatrixViewCellEntry *entry = entryFor(signal);
    if (!entry) {
        entry = new MatrixViewCellEntry(signal, this);
        m_entries.append(entry);
        m_entryLayout->addWidget(entry);
    }
    entry->m_locations.append(location);
    // Only ever set here, so a later location without a conflict does not wipe out an earlier one;
    // clearLocations resets it.
    if (conflict)
        entry->m_conflict = true;
    if (current)
        entry->m_currentLocation = location;
    entry->m_showLocations = show;
}

// Empties the entries but keeps them and their order, which hasShapeOf compares with the next
// landings. A current location of -1 stands for none.
void MatrixViewCell::clearLocations()
{
    for (MatrixViewCellEntry *entry : m_entries) {
        entry->m_currentLocation = -1;
        entry->m_locations.clear();
        entry->m_conflict = false;
        entry->m_showLocations = false;
    }
}

void MatrixViewCell::updateTexts()
{
    for (MatrixViewCellEntry *entry : m_entries)
        entry->updateText();
}

MatrixViewCellEntry::MatrixViewCellEntry(Signal *signal, QWidget *parent) : QLabel(parent), m_signal(signal)
{
    setContentsMargins(0, 0, 0, 0);
    setTextFormat(Qt::RichText);
    updateText();
}

QString MatrixViewCellEntry::boldIf(const QString &text, bool bold)
{
    return bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
}

// For signal TX with locations 0, 1 and 3, of which 1 is current, the label reads "TX #0/1/3" with
// "TX #" and "1" in bold. With numbers hidden, only the name is left, still bold if a location is
// current. A conflict turns the whole text red.
void MatrixViewCellEntry::updateText()
{
    QString text = fromLatin1Text(m_signal->getFullName());
    if (m_showLocations)
        text += QStringLiteral(" #");
    text = boldIf(text, m_currentLocation >= 0);
    if (m_showLocations) {
        for (int i = 0; i < m_locations.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('/');
            text += boldIf(QString::number(m_locations[i]), m_locations[i] == m_currentLocation);
        }
    }
    if (m_conflict)
        text = QStringLiteral("<font color=\"red\">") + text + QStringLiteral("</font>");
    setText(text);
}

} // namespace chip_config
