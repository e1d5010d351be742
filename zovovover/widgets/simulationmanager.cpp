#include "zovovover/widgets/simulationmanager.h"

#include <QDomDocument>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "util/displaytext.h"
#include "util/screenfit.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/part.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sessionfile.h"
#include "zovovover/model/state.h"
#include "zovovover/simulation/reportdata.h"
#include "zovovover/simulation/simulationrun.h"
#include "zovovover/widgets/dezuruvmanager.h"
#include "zovovover/widgets/mainwindow.h"
#include "zovovover/widgets/report.h"
#include "zovovover/widgets/sequenceplotter.h"
#include "zovovover/widgets/statedialog.h"
#include "zovovover/widgets/statestrip.h"

namespace {

const QString addStateText = QStringLiteral("Add state");
const QString productName = QStringLiteral("quillon Dezuruv Zovovover");

// Bounds of one state's load beyond any battery the definitions hold: a current that would empty
// the largest pack within seconds, a state longer than any cell's shelf life.
const double maxStateCurrent = 10.0;
const double maxStateDuration = 100 * 31536000.0;

// The most characters of a description or a session name that a message or a report's name shows.
const int maxNameCharacters = 200;
// The most characters of the session name that the window title holds: the tab shows its beginning and
// its tool tip the whole title, a line at a time.
const int maxTitleCharacters = 1000;

const QString couldNotCreateText = QStringLiteral("Could not create state");
// The states of a file that cannot be created and are told one box each; one more box counts the rest.
const int maxFailureBoxes = 3;

// Why the state cannot be simulated, naming it, or an empty text. `row` counts from 0.
QString stateProblem(State &state, int row)
{
    Period period;
    state.fillPeriod(period);
    // A long description is cut and escaped, and breaks where a line of the box is full.
    const QString quoted = util::breakableText(util::displayText(state.description()), util::maxRunInMessageBox);
    const QString name = state.description().isEmpty() ? QStringLiteral("State number %1").arg(row + 1)
                                                       : QStringLiteral("State \"%1\"").arg(quoted);
    const QString draws = QStringLiteral("\n%1 draws %2 A.").arg(name, QString::number(period.current, 'g', 6));
    const QString lasts = QStringLiteral("\n%1 lasts %2 s.").arg(name, QString::number(period.duration, 'g', 6));
    if (!std::isfinite(period.current) || period.current < 0.0)
        return QStringLiteral("Every state must draw a finite, non-negative current.") + draws;
    if (period.current > maxStateCurrent)
        return QStringLiteral("A state may draw at most 10 A.") + draws;
    if (!std::isfinite(period.duration) || period.duration < 0.0)
        return QStringLiteral("Every state must last a finite, non-negative time.") + lasts;
    if (period.duration > maxStateDuration)
        return QStringLiteral("A state may last at most 100 years.") + lasts;
    return QString();
}

} // namespace

SimulationManager::SimulationManager(const QString &session, const QString &family, QWidget *parent) :
    QWidget(parent), m_sessionName(session), m_familyName(family)
{
    m_dezuruvManager = new DezuruvManager(QStringLiteral("CR2016"), 1, 1, this);
    setUpUi();
}

SimulationManager::SimulationManager(QIODevice *device, QWidget *parent, QString *refusal) : QWidget(nullptr)
{
    // Read before the widget joins its parent: a refused file leaves the parent untouched.
    const SessionFile file = SessionFile::read(device, refusal);
    m_sessionName = file.sessionName;
    m_familyName = file.familyName;
    m_dezuruvManager = new DezuruvManager(file.dezuruvType, file.parallel, file.series, this);
    setUpUi();
    setParent(parent);
    addStatesFromXml(file.states);
}

SimulationManager::~SimulationManager() = default;

void SimulationManager::setUpUi()
{
    // The title is the tab's text.
    setWindowTitle(shownText(m_sessionName, maxTitleCharacters));
    // On a small screen the strip, the profile and the pack scroll within the tab.
    QWidget *content = util::scrollingContent(this);
    m_layout = new QVBoxLayout(content);
    m_stateModel = new QStandardItemModel(this);
    m_stateView = new StateStrip(content);
    m_stateView->setModel(m_stateModel);
    m_stateView->installEventFilter(this);
    m_stateView->viewport()->installEventFilter(this);

    m_stateView->setObjectName(QStringLiteral("state_view"));
    m_stateView->setViewMode(QListView::IconMode);
    m_stateView->setIconSize(QSize(96, 84));
    m_stateView->setMovement(QListView::Static);
    m_stateView->setSpacing(12);
    m_stateView->setFlow(QListView::LeftToRight);
    m_stateView->setWrapping(false);
    m_stateView->setFixedHeight(145);
    m_stateView->setTabKeyNavigation(true);
    m_stateView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stateView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stateView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_stateView->setResizeMode(QListView::Adjust);
    m_stateView->setWordWrap(true);
    // No line editor in the strip: it would hold at most 32767 characters of a description and cut it
    // unseen. The edit key opens the state editor, as Return does.
    m_stateView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A session of thousands of states shows at once: the strip lays its cells out a batch at a
    // time while the event loop runs, not all of them before the first paint.
    m_stateView->setLayoutMode(QListView::Batched);
    m_stateView->setBatchSize(500);

    m_plotter = new SequencePlotter(m_stateView->selectionModel(), content);
    m_plotter->setMinimumHeight(150);

    m_layout->addWidget(m_stateView, 0);
    m_layout->addWidget(m_plotter, 0);
    m_layout->addWidget(m_dezuruvManager, 0);

    auto *addItem = new QStandardItem(QIcon(QStringLiteral(":/graphics/ADD_EM.png")), addStateText);
    // It stays the last row; it is told apart by that and by being no state, never by its text.
    addItem->setEditable(false);
    m_stateModel->appendRow(addItem);
    m_nextStateNumber = 1;
}

void SimulationManager::showMessage(const QString &text)
{
    QMessageBox::critical(this, productName, text, QMessageBox::Ok);
}

State *SimulationManager::createState(const QString &energyMode)
{
    const QString description = QStringLiteral("State %1").arg(m_nextStateNumber);
    State *state = nullptr;
    try {
        state = new State(energyMode, m_familyName, description, 1.0, false, 0.001);
    } catch (int) {
        showMessage(couldNotCreateText);
        return nullptr;
    }
    addStateWidget(state, energyMode);
    ++m_nextStateNumber;
    return state;
}

template<typename Element>
State *SimulationManager::stateFromXml(const Element &element)
{
    try {
        return new State(element, m_familyName);
    } catch (int) {
        return nullptr;
    }
}

State *SimulationManager::addStateFromXml(const QDomElement &element)
{
    State *state = stateFromXml(element);
    if (!state) {
        showMessage(couldNotCreateText);
        return nullptr;
    }
    addStateWidget(state, state->energyMode());
    return state;
}

void SimulationManager::addStatesFromXml(const QVector<SessionElement> &elements)
{
    QList<QStandardItem *> states;
    int failed = 0;
    // The message log is told as the boxes are: a few states one by one, then the count of the others.
    State::FailureBatch batch(maxFailureBoxes);
    for (const SessionElement &element : elements) {
        if (State *state = stateFromXml(element))
            states.append(state);
        else if (++failed <= maxFailureBoxes)
            showMessage(couldNotCreateText);
    }
    // A file of thousands of states that cannot be created is told in a few boxes, not one box each.
    const int untold = failed - maxFailureBoxes;
    if (untold == 1)
        showMessage(QStringLiteral("Could not create 1 more state"));
    else if (untold > 1)
        showMessage(QStringLiteral("Could not create %1 more states").arg(untold));
    insertStates(states);
}

void SimulationManager::addStateWidget(State *state, QString /*energyMode*/) { insertStates({state}); }

void SimulationManager::insertStates(const QList<QStandardItem *> &states)
{
    if (states.isEmpty())
        return;
    for (QStandardItem *item : states) {
        auto *state = static_cast<State *>(item);
        connect(state, &State::valueChanged, this, &SimulationManager::refresh);
        state->setToolTip(QStringLiteral("Double click to configure or press delete remove state"));
    }
    // One insertion and one refresh however many states come: the strip lays itself out and the
    // profile redraws once, not once per state.
    const int row = m_stateModel->rowCount() - 1;
    m_stateModel->invisibleRootItem()->insertRows(row, states);
    m_stateView->setCurrentIndex(m_stateModel->index(row + states.size() - 1, 0));
    m_stateView->keepCurrentInSight();
    refresh();
}

void SimulationManager::refresh()
{
    // A hidden strip paints nothing; asking it for a cell's place would lay out every state.
    if (m_stateView->isVisible())
        m_stateView->update(m_stateView->currentIndex());
    m_plotter->refresh();
}

void SimulationManager::removeRow(int row)
{
    m_stateModel->removeRow(row);
    refresh();
}

void SimulationManager::addProfilerTrace() {}

void SimulationManager::showStateConfiguration(int row)
{
    if (row == -1)
        return;
    auto *state = dynamic_cast<State *>(m_stateModel->itemFromIndex(m_stateView->currentIndex()));
    if (!state)
        return;
    StateDialog dialog(state, this);
    dialog.exec();
}

bool SimulationManager::isAddStateRow(int row) const
{
    // The last row, the one that is no state; a state may be described "Add state" as well.
    return row >= 0 && row == m_stateModel->rowCount() - 1 && !dynamic_cast<State *>(m_stateModel->item(row));
}

void SimulationManager::handleDoubleClick(int row)
{
    if (isAddStateRow(row)) {
        if (createState(QStringLiteral("EM0")))
            showStateConfiguration(m_stateView->currentIndex().row());
        return;
    }
    showStateConfiguration(row);
}

bool SimulationManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_stateView && watched != m_stateView->viewport())
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QPoint position = mouse->pos();
        if (watched == m_stateView)
            position = m_stateView->viewport()->mapFrom(m_stateView, position);
        const QModelIndex index = m_stateView->indexAt(position);
        if (!index.isValid())
            return false;
        if (event->type() == QEvent::MouseButtonDblClick) {
            handleDoubleClick(index.row());
            return true;
        }
        if (mouse->button() == Qt::LeftButton && isAddStateRow(index.row())) {
            handleDoubleClick(index.row());
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2;
        const bool remove = key == Qt::Key_Delete || key == Qt::Key_Backspace;
        if (!open && !remove)
            return false;
        const QModelIndex current = m_stateView->currentIndex();
        if (!current.isValid())
            return false;
        if (open)
            handleDoubleClick(current.row());
        else if (!isAddStateRow(current.row()))
            removeRow(current.row());
        return true;
    }
    default: return false;
    }
}

bool SimulationManager::saveToFile(const QString &fileName, QString *reason)
{
    QDomDocument document;
    const QDomElement setup = m_dezuruvManager->toXml(document);
    QList<const State *> states;
    for (int row = 0; row < m_stateModel->rowCount(); ++row) {
        if (const auto *state = dynamic_cast<const State *>(m_stateModel->item(row)))
            states.append(state);
    }
    return SessionFile::write(fileName, m_sessionName, m_familyName, setup.attribute(QStringLiteral("type")),
                              setup.attribute(QStringLiteral("parallel")).toInt(),
                              setup.attribute(QStringLiteral("series")).toInt(), states, reason);
}

bool SimulationManager::startVoltageAccepted(double startVoltage, double cutoff) { return !(startVoltage < cutoff); }

void SimulationManager::startSimulation()
{
    const auto warn = [this](const QString &text) { QMessageBox::warning(this, productName, text, QMessageBox::Ok); };
    if (m_stateModel->rowCount() <= 1) {
        warn(QStringLiteral("The system you want to simulate must have at least one state."));
        return;
    }
    // A state the run cannot take is named before anything is built.
    for (int row = 0; row < m_stateModel->rowCount(); ++row) {
        auto *state = dynamic_cast<State *>(m_stateModel->item(row));
        const QString problem = state ? stateProblem(*state, row) : QString();
        if (!problem.isEmpty()) {
            warn(problem);
            return;
        }
    }
    std::unique_ptr<Dezuruv> battery(m_dezuruvManager->createDezuruv());
    auto part = std::make_unique<Part>(cutoffVoltage.value());
    for (int row = 0; row < m_stateModel->rowCount(); ++row) {
        if (auto *state = dynamic_cast<State *>(m_stateModel->item(row)))
            part->appendState(state->clone());
    }
    Period period;
    battery->step(period, 0.0);
    const double startVoltage = period.voltage;
    if (!startVoltageAccepted(startVoltage, part->cutoffVoltage())) {
        warn(QStringLiteral("Dezuruv starting voltage is less than cutoff voltage. Increase cells in series."));
        return;
    }
    // A load the run would refuse is told here, before a tab or a thread exists.
    const QString problem = SimulationRun::loadProblem(*part, *battery);
    if (!problem.isEmpty()) {
        warn(problem);
        return;
    }

    const QString name =
        shownText(m_sessionName, maxNameCharacters) + QStringLiteral(" - ") + m_dezuruvManager->dezuruvDescription();
    auto reportData = std::make_unique<ReportData>(name, battery->dezuruvLife(), battery->ratedCapacity(),
                                                   battery->capacity(), battery->selfDischargeCurrent());
    auto *report = new Report(*reportData, startVoltage);
    MainWindow::addMdiWindow(report, QIcon(QStringLiteral(":/graphics/graph.png")));
    auto *run = new SimulationRun(part.release(), battery.release(), reportData.release(), report);
    run->start(QThread::InheritPriority);
}
