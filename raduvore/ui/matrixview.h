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
    // Shows the snapshot, keeping both scroll positions. The table is built anew only when its pins,
    // columns, cells or entries change; otherwise the entries' texts are updated in place.
    void styleColor(AllConnections *connections);

private Q_SLOTS:
    void modeSelectorChanged(int index);
    void print();
    void exportPdf();

private:
    // One signal landing on a pin at one location, with how it shows there.
    struct Landing
    {
        int row;
        int column;
        Signal *signal;
        int location;
        bool current;
        bool conflict;
        bool show;
    };
    template<class T>
    using TracedVector = std::vector<T, traceable_allocator<T>>;

    void rebuild();
    void initCategories();
    // The GPIO pins by row (from row 1) and every landing, in table order; reports the landings on
    // pins without a row. Changes no widget.
    void buildGrid(AllConnections *connections, TracedVector<PartPin *> &pins, TracedVector<Landing> &landings);
    // Whether the shown table has these pins, the current columns and exactly the cells and entries
    // that the landings fill, in the order they fill them.
    bool hasShapeOf(const TracedVector<PartPin *> &pins, const TracedVector<Landing> &landings) const;
    // A new table with headers, pin labels and an empty cell at every place that the landings fill.
    void buildTable(const TracedVector<PartPin *> &pins, const TracedVector<Landing> &landings);
    void showLandings(const TracedVector<Landing> &landings);
    int columnFor(const Module *module);
    int addColumn(const std::string &name);
    void addHeader(int column);
    QLabel *headerLabel(const std::string &text);
    MatrixViewCell *cellAt(int row, int column);
    // The table unscaled in bands of one page height; false when the output failed.
    bool render(QPrinter *printer);

    IMainWindow *m_mainWindow;
    bool m_onlyEnabled = false;
    QVBoxLayout *m_mainLayout = nullptr;
    QFormLayout *m_modeLayout = nullptr;
    QComboBox *m_modeSelector = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_tableWidget = nullptr;
    QGridLayout *m_table = nullptr;
    std::vector<std::string> m_columnNames;
    // Catalogue pins as keys, traced like every other holder of collected pointers.
    std::map<const PartPin *, int, std::less<const PartPin *>,
             traceable_allocator<std::pair<const PartPin *const, int>>>
        m_rowOfPin;
    std::map<std::string, int> m_columnOfName;
    std::map<std::string, std::string> m_categories;
    // What the shown table was built for.
    TracedVector<PartPin *> m_tablePins;
    size_t m_tableColumns = 0;
    std::map<std::pair<int, int>, MatrixViewCell *> m_cellOfPlace;
};

class MatrixViewCellEntry;

// One place of the matrix: the entries of the signals that land there, stacked top to bottom.
class MatrixViewCell : public QWidget
{
    Q_OBJECT

public:
    explicit MatrixViewCell(QWidget *parent = nullptr);

    // Records the landing in the signal's entry, made when missing; the text follows with updateTexts.
    void addLocation(Signal *signal, int location, bool current, bool conflict, bool show);
    // Every entry back to no locations, kept for the next round of addLocation.
    void clearLocations();
    void updateTexts();
    // Null when the signal has no entry here.
    MatrixViewCellEntry *entryFor(const Signal *signal) const;
    const QList<MatrixViewCellEntry *> &cellEntries() const { return m_entries; }

private:
    QVBoxLayout *m_entryLayout;
    QList<MatrixViewCellEntry *> m_entries;
};

// One signal in a cell: its full name and, unless hidden, the locations at which it lands on the pin.
class MatrixViewCellEntry : public QLabel
{
    Q_OBJECT

public:
    MatrixViewCellEntry(Signal *signal, QWidget *parent = nullptr);

    const Signal *getSignal() const { return m_signal; }
    // Sets the label's text from the fields; an unchanged text costs no new layout.
    void updateText();
    static QString boldIf(const QString &text, bool bold);

private:
    friend class MatrixViewCell;

    Signal *m_signal;
    int m_currentLocation = -1;
    QList<int> m_locations;
    bool m_conflict = false;
    bool m_showLocations = false;
};

} // namespace chip_config
