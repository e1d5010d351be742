#pragma once

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <gc/gc_allocator.h>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QGridLayout;
class QPrinter;
class QScrollArea;
class QVBoxLayout;

namespace chip_config {

class AllConnections;
class IMainWindow;
class MatrixViewCell;
class Module;
class PartPin;
class Signal;

// Which module signals can reach which GPIO pin: one row per pin, one column per module type or
// category, the current routing in bold (red where a pin carries several signals). Read-only; prints
// and exports the table as PDF.
class MatrixView : public QDialog
{
    Q_OBJECT

public:
    // The main window must have an open project.
    MatrixView(IMainWindow *mainWindow, QWidget *parent = nullptr);

public Q_SLOTS:
    // Rebuilds the table from the snapshot, keeping both scroll positions.
    void styleColor(AllConnections *connections);

private Q_SLOTS:
    void modeSelectorChanged(int index);
    void print();
    void exportPdf();

private:
    void rebuild();
    void initCategories();
    void buildGrid(AllConnections *connections);
    int columnFor(const Module *module);
    int addColumn(const std::string &name);
    void addHeader(int column);
    QLabel *headerLabel(const std::string &text);
    MatrixViewCell *cellAt(int row, int column);
    // The table unscaled in bands of one page height; false when the output failed.
    bool render(QPrinter *printer);

    IMainWindow *mainWindow;
    bool onlyEnabled = false;
    QVBoxLayout *mainLayout = nullptr;
    QFormLayout *modeLayout = nullptr;
    QComboBox *modeSelector = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *tableWidget = nullptr;
    QGridLayout *table = nullptr;
    std::vector<std::string> columnNames;
    // Catalogue pins as keys, traced like every other holder of collected pointers.
    std::map<const PartPin *, int, std::less<const PartPin *>,
             traceable_allocator<std::pair<const PartPin *const, int>>>
        rowOfPin;
    std::map<std::string, int> columnOfName;
    std::map<std::string, std::string> categories;
};

class MatrixViewCellEntry;

// One place of the matrix: the entries of the signals that land there, stacked top to bottom.
class MatrixViewCell : public QWidget
{
    Q_OBJECT

public:
    explicit MatrixViewCell(QWidget *parent = nullptr);

    void addLocation(Signal *signal, int location, bool current, bool conflict, bool show);
    // Null when the signal has no entry here.
    MatrixViewCellEntry *entryFor(const Signal *signal) const;
    const QList<MatrixViewCellEntry *> &cellEntries() const { return entries; }

private:
    QVBoxLayout *entryLayout;
    QList<MatrixViewCellEntry *> entries;
};

// One signal in a cell: its full name and, unless hidden, the locations at which it lands on the pin.
class MatrixViewCellEntry : public QLabel
{
    Q_OBJECT

public:
    MatrixViewCellEntry(Signal *signal, QWidget *parent = nullptr);

    void updateText();
    static QString boldIf(const QString &text, bool bold);

private:
    friend class MatrixViewCell;

    Signal *signal;
    int currentLocation = -1;
    QList<int> locations;
    bool conflict = false;
    bool showLocations = false;
};

} // namespace chip_config
