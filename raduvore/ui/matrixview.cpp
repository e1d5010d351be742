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
#include "raduvore/ui/printoutput.h"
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

MatrixView::MatrixView(IMainWindow *mainWindow, QWidget *parent) : QDialog(parent), mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("quillon Zovozado Pin Matrix"));
    initCategories();
    columnNames = {"Pin #", "Pin Name", "Analog"};

    mainLayout = new QVBoxLayout(this);
    modeLayout = new QFormLayout;
    modeSelector = new QComboBox(this);
    modeSelector->addItem(QIcon(), QStringLiteral("All modules and signals"));
    modeSelector->addItem(QIcon(), QStringLiteral("Only enabled modules and signals"));
    connect(modeSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MatrixView::modeSelectorChanged);
    modeLayout->addRow(QStringLiteral("What to show:"), modeSelector);
    mainLayout->addLayout(modeLayout);

    scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    mainLayout->addWidget(scrollArea);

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
    mainLayout->addWidget(buttonBar);

    rebuild();
    resize(util::boundedToScreen(this, QSize(1150, 1000)));
}

void MatrixView::initCategories()
{
    for (const char *type : {"LEUART", "I2C", "USART", "UART"})
        categories[type] = "Communication";
    for (const char *type : {"PCNT", "LETIMER", "TIMER"})
        categories[type] = "Timers";
    for (const char *type : {"CMU", "ACMP"})
        categories[type] = "Other";
    categories["DBG"] = "Debug";
}

void MatrixView::rebuild()
{
    AllConnections connections(mainWindow->chipConfig());
    styleColor(&connections);
}

void MatrixView::modeSelectorChanged(int index)
{
    if (index != 0 && index != 1) {
        std::cerr << "Unknown choice for MatrixView modeSelector: " << index << std::endl;
        return;
    }
    const bool previous = onlyEnabled;
    onlyEnabled = index == 1;
    try {
        rebuild();
    } catch (const std::exception &e) {
        // A project whose routing cannot be read keeps the table and the mode it had.
        onlyEnabled = previous;
        const QSignalBlocker blocker(modeSelector);
        modeSelector->setCurrentIndex(previous ? 1 : 0);
        mainWindow->showError(QStringLiteral("The pin matrix could not be shown."), QString::fromLatin1(e.what()));
    }
}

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
    tableWidget = new QWidget(this);
    tableWidget->setLayout(table);
    QScrollBar *vertical = scrollArea->verticalScrollBar();
    QScrollBar *horizontal = scrollArea->horizontalScrollBar();
    const int verticalPosition = vertical->sliderPosition();
    const int horizontalPosition = horizontal->sliderPosition();
    scrollArea->setWidget(tableWidget);
    vertical->setSliderPosition(verticalPosition);
    horizontal->setSliderPosition(horizontalPosition);
}

void MatrixView::buildGrid(AllConnections *connections, TracedVector<PartPin *> &pins, TracedVector<Landing> &landings)
{
    const ChipConfig *chipConfig = mainWindow->chipConfig();
    const Part *part = chipConfig->getPart();

    for (PartPin *partPin : part->getPartPins()) {
        if (!partPin->isGpio())
            continue;
        pins.push_back(partPin);
        rowOfPin[partPin] = int(pins.size());
    }

    for (ModuleConfig *moduleConfig : chipConfig->getModuleConfigs()) {
        const bool enabled = moduleConfig->isEnabled();
        if (onlyEnabled && !enabled)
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
                const bool current = selected && moduleConfig->isSignalEnabled(signal);
                if (onlyEnabled && !moduleConfig->isSignalEnabled(signal))
                    continue;
                const auto found = rowOfPin.find(partPin);
                if (found == rowOfPin.end()) {
                    std::cout << "Trying to use partPin " << partPin->getName() << " for " << module->getName()
                              << std::endl;
                    continue;
                }
                const bool conflict = current && connections->getSignals(partPin).size() > 1;
                const bool analog = signal->getType() == Signal::ANALOG;
                const int column = analog ? 2 : columnFor(module);
                const bool show = locationCount != 1 && !analog;
                landings.push_back(
                    {found->second, column, signal, location->getLocationValue(), current, conflict, show});
            }
        }
    }
}

bool MatrixView::hasShapeOf(const TracedVector<PartPin *> &pins, const TracedVector<Landing> &landings) const
{
    if (!tableWidget || tableColumns != columnNames.size() || tablePins != pins)
        return false;
    // Entries are made in the order their signals first land in a cell, so each landing names either
    // an entry already met or the cell's next one.
    std::map<const MatrixViewCell *, int> entriesMet;
    for (const Landing &landing : landings) {
        const auto found = cellOfPlace.find({landing.row, landing.column});
        if (found == cellOfPlace.end())
            return false;
        const QList<MatrixViewCellEntry *> &entries = found->second->cellEntries();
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
    if (entriesMet.size() != cellOfPlace.size())
        return false;
    for (const auto &cell : entriesMet) {
        if (cell.second != cell.first->cellEntries().size())
            return false;
    }
    return true;
}

void MatrixView::buildTable(const TracedVector<PartPin *> &pins, const TracedVector<Landing> &landings)
{
    table = new QGridLayout;
    table->setHorizontalSpacing(10);
    table->setVerticalSpacing(5);
    table->setSizeConstraint(QLayout::SetFixedSize);
    for (int column = 0; column < int(columnNames.size()); ++column)
        addHeader(column);
    tableColumns = columnNames.size();

    int row = 1;
    for (PartPin *partPin : pins) {
        table->addWidget(new QLabel(fromLatin1Text(partPin->getPin()->getName()), this), row, 0);
        table->addWidget(new QLabel(fromLatin1Text(partPin->getName()), this), row, 1);
        ++row;
    }
    tablePins = pins;

    cellOfPlace.clear();
    for (const Landing &landing : landings) {
        MatrixViewCell *&cell = cellOfPlace[{landing.row, landing.column}];
        if (!cell)
            cell = cellAt(landing.row, landing.column);
    }
}

void MatrixView::showLandings(const TracedVector<Landing> &landings)
{
    for (const auto &place : cellOfPlace)
        place.second->clearLocations();
    for (const Landing &landing : landings) {
        cellOfPlace.at({landing.row, landing.column})
            ->addLocation(landing.signal, landing.location, landing.current, landing.conflict, landing.show);
    }
    for (const auto &place : cellOfPlace)
        place.second->updateTexts();
}

int MatrixView::columnFor(const Module *module)
{
    std::string key = module->getType();
    const auto category = categories.find(key);
    if (category != categories.end())
        key = category->second;
    const auto found = columnOfName.find(key);
    if (found != columnOfName.end())
        return found->second;
    const int column = addColumn(key);
    columnOfName[key] = column;
    return column;
}

int MatrixView::addColumn(const std::string &name)
{
    // Its header comes with the next table built, which every new column asks for.
    columnNames.push_back(name);
    return int(columnNames.size()) - 1;
}

void MatrixView::addHeader(int column) { table->addWidget(headerLabel(columnNames[size_t(column)]), 0, column); }

QLabel *MatrixView::headerLabel(const std::string &text)
{
    return new QLabel(QStringLiteral("<b>") + fromLatin1Text(text) + QStringLiteral("</b>"), this);
}

MatrixViewCell *MatrixView::cellAt(int row, int column)
{
    QLayoutItem *item = table->itemAtPosition(row, column);
    if (!item) {
        auto *cell = new MatrixViewCell(this);
        table->addWidget(cell, row, column);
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

bool MatrixView::render(QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // The page height in device units (PdmHeight).
    const int pageHeight = printer->height();
    const int width = tableWidget->width();
    const int height = tableWidget->height();
    bool pagesOpened = true;
    for (int y = 0; y < height && pageHeight > 0; y += pageHeight) {
        if (y > 0 && !printer->newPage()) {
            pagesOpened = false;
            break;
        }
        tableWidget->render(&painter, QPoint(0, 0), QRegion(0, y, width, std::min(pageHeight, height - y)),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return painter.end() && pagesOpened;
}

void MatrixView::print()
{
    printWithDialog(this, QStringLiteral("Print Matrix View"), mainWindow,
                    [this](QPrinter *printer) { return render(printer); });
}

void MatrixView::exportPdf()
{
    exportPdfWithDialog(this, QStringLiteral("Export Matrix as PDF"), QPrinter::ScreenResolution, mainWindow,
                        [this](QPrinter *printer) { return render(printer); });
}

MatrixViewCell::MatrixViewCell(QWidget *parent) : QWidget(parent), entryLayout(new QVBoxLayout(this))
{
    entryLayout->setSpacing(0);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSizeConstraint(QLayout::SetFixedSize);
}

MatrixViewCellEntry *MatrixViewCell::entryFor(const Signal *signal) const
{
    for (MatrixViewCellEntry *entry : entries) {
        if (entry->signal == signal)
            return entry;
    }
    return nullptr;
}

void MatrixViewCell::addLocation(Signal *signal, int location, bool current, bool conflict, bool show)
{
    MatrixViewCellEntry *entry = entryFor(signal);
    if (!entry) {
        entry = new MatrixViewCellEntry(signal, this);
        entries.append(entry);
        entryLayout->addWidget(entry);
    }
    entry->locations.append(location);
    if (conflict)
        entry->conflict = true;
    if (current)
        entry->currentLocation = location;
    entry->showLocations = show;
}

void MatrixViewCell::clearLocations()
{
    for (MatrixViewCellEntry *entry : entries) {
        entry->currentLocation = -1;
        entry->locations.clear();
        entry->conflict = false;
        entry->showLocations = false;
    }
}

void MatrixViewCell::updateTexts()
{
    for (MatrixViewCellEntry *entry : entries)
        entry->updateText();
}

MatrixViewCellEntry::MatrixViewCellEntry(Signal *signal, QWidget *parent) : QLabel(parent), signal(signal)
{
    setContentsMargins(0, 0, 0, 0);
    setTextFormat(Qt::RichText);
    updateText();
}

QString MatrixViewCellEntry::boldIf(const QString &text, bool bold)
{
    return bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
}

void MatrixViewCellEntry::updateText()
{
    QString text = fromLatin1Text(signal->getFullName());
    if (showLocations)
        text += QStringLiteral(" #");
    text = boldIf(text, currentLocation >= 0);
    if (showLocations) {
        for (int i = 0; i < locations.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('/');
            text += boldIf(QString::number(locations[i]), locations[i] == currentLocation);
        }
    }
    if (conflict)
        text = QStringLiteral("<font color=\"red\">") + text + QStringLiteral("</font>");
    setText(text);
}

} // namespace chip_config
