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

    IMainWindow *m_mainWindow;
    QScrollArea *m_scrollArea;
    QWidget *m_tableWidget = nullptr;
    QGridLayout *m_table = nullptr;
    // The rows of the shown table, in table order.
    QList<AllPinConfigViewRow *> m_rows;
};

// One pin's row: puts its cells into the table and opens the modules its links name.
class AllPinConfigViewRow : public QWidget
{
    Q_OBJECT

public:
    AllPinConfigViewRow(IMainWindow *mainWindow, PinConfig *pinConfig, QGridLayout *table, int row,
                        const QList<Signal *> &signalList, QWidget *parent);

    const PinConfig *getPinConfig() const { return m_pinConfig; }
    // The stored state, the default value and the routed signals; unchanged cells stay as they are.
    void showSignals(const QList<Signal *> &signalList);

private Q_SLOTS:
    void activateLink(const QString &link);

private:
    IMainWindow *m_mainWindow;
    PinConfig *m_pinConfig;
    QGridLayout *m_table;
    int m_row;
    PinConfigStateDropdown *m_stateDropdown;
    QLabel *m_defaultLabel;
    QLabel *m_linkLabel;
    QLabel *m_namesLabel;
};

} // namespace chip_config
