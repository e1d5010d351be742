#pragma once

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class DezuruvManager;
class QDomElement;
class SessionElement;
class QIODevice;
class QListView;
class QStandardItem;
class QStandardItemModel;
class QVBoxLayout;
class SequencePlotter;
class State;
class StateStrip;

// One open session: its name and chip family, the battery setup and the cyclic sequence of states
// as a strip of icons that ends in "Add state", with the current profile of all states.
class SimulationManager : public QWidget
{
    Q_OBJECT
public:
    // A new, empty session with one CR2016 cell.
    SimulationManager(const QString &sessionName, const QString &familyName, QWidget *parent = nullptr);
    // Reads a session file from a device opened for reading; throws the reader's int code when it
    // is no session, leaving the parent without a new child. `refusal`, when given, then says why.
    SimulationManager(QIODevice *device, QWidget *parent = nullptr, QString *refusal = nullptr);
    ~SimulationManager() override;

    // Writes the session file; false when it cannot be written. `reason`, when given, then says
    // why where the session is past what a session file may hold.
    bool saveToFile(const QString &fileName, QString *reason = nullptr);
    // Adds one state read from a session file; null, after a message, when it cannot be built.
    State *addStateFromXml(const QDomElement &element);
    // Adds the states of a session file's elements, in order, as one batch with one refresh. Elements
    // that cannot be built are left out: the first few are told a box each, the others in one box.
    void addStatesFromXml(const QVector<SessionElement> &elements);
    // Creates "State N" in the given energy mode and adds it; null, after a message, on failure.
    State *createState(const QString &energyMode);
    void handleDoubleClick(int row);

    // Whether a pack that starts at `startVoltage` may run down to `cutoff`: equal is accepted.
    static bool startVoltageAccepted(double startVoltage, double cutoff);

    QString m_sessionName;
    QString m_familyName;
    DezuruvManager *m_dezuruvManager = nullptr;
    QStandardItemModel *m_stateModel = nullptr;
    StateStrip *m_stateView = nullptr;

public slots:
    void refresh();
    void startSimulation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void showStateConfiguration(int row);
    void addProfilerTrace();
    void addStateWidget(State *state, QString energyMode);
    void removeRow(int row);

private:
    void setUpUi();
    // A state of the element, or null when it cannot be built.
    template<typename Element>
    State *stateFromXml(const Element &element);
    // Inserts states before "Add state", makes the last one current and refreshes once.
    void insertStates(const QList<QStandardItem *> &states);
    bool isAddStateRow(int row) const;
    void showMessage(const QString &text);

    QVBoxLayout *m_layout = nullptr;
    SequencePlotter *m_plotter = nullptr;
    int m_nextStateNumber = 1;
};
