#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>

class QGridLayout;
class QScrollArea;

namespace chip_config {

class AllConnections;
class IMainWindow;
class PinConfig;
class PinConfigStateDropdown;
class Signal;

// Every GPIO pin of the project's part in one table, grouped by port; rebuilt on every refresh.
class AllPinConfigView : public QDialog
{
    Q_OBJECT

public:
    AllPinConfigView(IMainWindow *mainWindow, QWidget *parent = nullptr);

public Q_SLOTS:
    // Rebuilds the table from the snapshot, keeping the vertical scroll position.
    void styleColor(AllConnections *connections);

private:
    void addHeaderRow(int row);
    void addHeader(int row, int column, const QString &text, int columnSpan);

    IMainWindow *mainWindow;
    QScrollArea *scrollArea;
    QWidget *tableWidget = nullptr;
    QGridLayout *table = nullptr;
};

// One pin's row: puts its cells into the table and opens the modules its links name.
class AllPinConfigViewRow : public QWidget
{
    Q_OBJECT

public:
    AllPinConfigViewRow(IMainWindow *mainWindow, PinConfig *pinConfig, QGridLayout *table, int row,
                        const QList<Signal *> &signalList, QWidget *parent);

private Q_SLOTS:
    void activateLink(const QString &link);

private:
    IMainWindow *mainWindow;
    PinConfig *pinConfig;
    QGridLayout *table;
    int row;
    PinConfigStateDropdown *stateDropdown;
};

} // namespace chip_config
