#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace chip_config {

class AllConnections;
class AllPinConfigViewRow;
class IMainWindow;
class PartPin;
class PinConfig;
class PinConfigStateDropdown;
class Signal;

// Every GPIO pin of the project's part in one table, grouped by port.
class AllPinConfigView : public QDialog
{
    Q_OBJECT

public:
    AllPinConfigView(IMainWindow *mainWindow, QWidget *parent = nullptr);

public Q_SLOTS:
    // Shows the snapshot, keeping the vertical scroll position. The rows of the same pins are updated
    // in place; the table is built anew only for other pins.
    void styleColor(AllConnections *connections);

private:
    bool hasRowsFor(const std::vector<PartPin *> &partPins) const;
    void addHeaderRow(int row);
    void addHeader(int row, int column, const QString &text, int columnSpan);

    IMainWindow *mainWindow;
    QScrollArea *scrollArea;
    QWidget *tableWidget = nullptr;
    QGridLayout *table = nullptr;
    // The rows of the shown table, in table order.
    QList<AllPinConfigViewRow *> rows;
};

// One pin's row: puts its cells into the table and opens the modules its links name.
class AllPinConfigViewRow : public QWidget
{
    Q_OBJECT

public:
    AllPinConfigViewRow(IMainWindow *mainWindow, PinConfig *pinConfig, QGridLayout *table, int row,
                        const QList<Signal *> &signalList, QWidget *parent);

    const PinConfig *getPinConfig() const { return pinConfig; }
    // The stored state, the default value and the routed signals; unchanged cells stay as they are.
    void showSignals(const QList<Signal *> &signalList);

private Q_SLOTS:
    void activateLink(const QString &link);

private:
    IMainWindow *mainWindow;
    PinConfig *pinConfig;
    QGridLayout *table;
    int row;
    PinConfigStateDropdown *stateDropdown;
    QLabel *defaultLabel;
    QLabel *linkLabel;
    QLabel *namesLabel;
};

} // namespace chip_config
