#pragma once

#include <QString>
#include <QWidget>

class DezuruvManager;
class QDomElement;
class QIODevice;
class QListView;
class QStandardItemModel;
class QVBoxLayout;
class SequencePlotter;
class State;

// One open session: its name and chip family, the battery setup and the cyclic sequence of states
// as a strip of icons that ends in "Add state", with the current profile of all states.
class SimulationManager : public QWidget
{
    Q_OBJECT
public:
    // A new, empty session with one CR2016 cell.
    SimulationManager(const QString &sessionName, const QString &familyName, QWidget *parent = nullptr);
    // Reads a session file from a device opened for reading; throws the reader's int code when it
    // is no session, leaving the parent without a new child.
    SimulationManager(QIODevice *device, QWidget *parent = nullptr);
    ~SimulationManager() override;

    // Writes the session file; false when it cannot be written.
    bool saveToFile(const QString &fileName);
    // Adds one state read from a session file; null, after a message, when it cannot be built.
    State *addStateFromXml(const QDomElement &element);
    // Creates "State N" in the given energy mode and adds it; null, after a message, on failure.
    State *createState(const QString &energyMode);
    void handleDoubleClick(int row);

    // Whether a pack that starts at `startVoltage` may run down to `cutoff`: equal is accepted.
    static bool startVoltageAccepted(double startVoltage, double cutoff);

    QString sessionName;
    QString familyName;
    DezuruvManager *dezuruvManager = nullptr;
    QStandardItemModel *stateModel = nullptr;
    QListView *stateView = nullptr;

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
    bool isAddStateRow(int row) const;
    void showMessage(const QString &text);

    QVBoxLayout *layout = nullptr;
    SequencePlotter *plotter = nullptr;
    int nextStateNumber = 1;
};
