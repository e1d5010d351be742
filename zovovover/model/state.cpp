/*
 * Builds a state from an energy mode's definition, optionally overlaid with a session file's
 * element, and works out the current it draws. Clocks and peripherals start as plain values and
 * become Component objects, owned by the state, when clocks() or peripherals() is first called.
 * Just one of the two forms is filled at a time, and visitComponents() reads whichever it is, so
 * summing, saving and copying need no objects. Setting up another energy mode drops both forms and
 * starts again from values. Loaded settings are cached across states and threads, so equal
 * components of a large session share their data.
 */
#include "zovovover/model/state.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMutex>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

#include "util/displaytext.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sessionelement.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/xmlelement.h"

namespace {

const QString hfrcoName = QStringLiteral("HFRCO");
const QString frequencySetting = QStringLiteral("Frequency");

// A real number of a session file: refused (-1) when it does not read, or is not finite.
double readNumber(const SessionElement &element, const QString &name, const QString &fallback)
{
    bool ok = false;
    const double number = element.attribute(name, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw -1;
    return number;
}

// What a session file's "Component" element makes of a component's settings, found again by the
// element's and the definition's identity: the reader lets equal elements share one, so the states
// of a large session load few distinct ones. An entry holds the element and both settings alive
// and counts only for the settings it started from. Bounded.
class LoadedSettings
{
public:
    void load(ComponentValues &component, const SessionElement &element)
    {
        const Key key(component.definitionIdentity(), element.identity());
        {
            QMutexLocker lock(&m_mutex);
            const auto found = m_entries.constFind(key);
            // Compares the shared data, not the contents: equal settings held in a separate copy
            // miss and are loaded afresh, which costs time but gives the same result.
            if (found != m_entries.constEnd() && found->before.isSharedWith(component.configuration)) {
                component.configuration = found->after;
                return;
            }
        }
        // This copy shares its data until the insert below detaches the component's settings. It
        // therefore keeps what the load started from, which is what a later lookup is matched
        // against.
        const QHash<QString, QVariant> before = component.configuration;
        // toXml() writes enabled components only, so being listed in the file is what switches a
        // component on.
        component.configuration.insert(fieldEnabled, true);
        component.loadSettings(element);
        component.shareConfiguration();
        // The lock is not held while loading, so two threads may both miss and load the same key.
        // The later insert then replaces the earlier entry with an equal one.
        QMutexLocker lock(&m_mutex);
        if (m_entries.size() >= maxEntries)
            m_entries.clear();
        m_entries.insert(key, Entry{element, before, component.configuration});
    }

private:
    using Key = QPair<const void *, const void *>;
    struct Entry
    {
        SessionElement element;
        QHash<QString, QVariant> before;
        QHash<QString, QVariant> after;
    };
    static constexpr int maxEntries = 4096;
    // Guards m_entries, as states may be loaded on several threads.
    QMutex m_mutex;
    QHash<Key, Entry> m_entries;
};

LoadedSettings &loadedSettings()
{
    static LoadedSettings settings;
    return settings;
}

// The innermost failure batch of this thread, or null.
thread_local State::FailureBatch *failureBatch = nullptr;

} // namespace

// Makes a state with the definition's settings. Throws -1 when the family has no energy mode of
// that name.
State::State(const QString &energyMode, const QString &family, const QString &description, double duration,
             bool useExternalCurrent, double externalCurrent) :
    m_modeName(energyMode),
    m_familyText(family), m_descriptionText(description), m_durationSeconds(duration),
    m_externalCurrentUsed(useExternalCurrent), m_externalCurrentAmperes(externalCurrent)
{
    XmlElement *mode = findEnergyMode(m_modeName, m_familyText);
    State::setUp(mode);
    markEnabled();
    // With its HFRCO enabled, a new state has a high-frequency clock for findClockFrequency() to
    // read instead of falling back to 32768 Hz. The insert detaches the settings, hence the
    // sharing afterwards.
    for (ComponentValues &clock : m_clockValues) {
        if (clock.texts().value(componentName) == hfrcoName) {
            clock.configuration.insert(fieldEnabled, true);
            clock.shareConfiguration();
        }
    }
}

State::State(const QDomElement &element, const QString &family) : State(SessionElement::fromDom(element), family) {}

// Throws -1 on a bad number or an unknown energy mode. Both are checked before any component is
// set up. Missing attributes take the defaults given here.
State::State(const SessionElement &element, const QString &family) : m_familyText(family)
{
    m_modeName = element.attribute(QStringLiteral("energyMode"), QStringLiteral("EM0"));
    m_descriptionText = element.attribute(QStringLiteral("description"), QString());
    m_externalCurrentUsed =
        element.attribute(QStringLiteral("useExternalCurrent"), QStringLiteral("0")) == QLatin1String("1");
    // Read even when the external current is off, so an unreadable value refuses the state either
    // way. toXml() leaves the attribute out while it is off, and it then reads back as 0.001 A.
    m_externalCurrentAmperes = readNumber(element, QStringLiteral("externalCurrent"), QStringLiteral("0.001"));
    m_durationSeconds = readNumber(element, QStringLiteral("stateDuration"), QStringLiteral("1"));
    XmlElement *mode = findEnergyMode(m_modeName, m_familyText);
    State::setUp(mode);
    markEnabled();
    // Names compared by their hashes first: a state of a large session has some 30 components,
    // each of which the file may list.
    QVector<uint> peripheralHashes, clockHashes;
    for (const ComponentValues &peripheral : qAsConst(m_peripheralValues))
        peripheralHashes.append(qHash(peripheral.texts().value(componentName)));
    for (const ComponentValues &clock : qAsConst(m_clockValues))
        clockHashes.append(qHash(clock.texts().value(componentName)));
    // The hashes run parallel to the components, so neither vector may change between building
    // them and the last load. A matching hash is confirmed by the name itself, so collisions do no
    // harm. The search goes on after a match, and reading through qAsConst() avoids detaching the
    // vector for a mere comparison.
    const auto load = [](QVector<ComponentValues> &components, const QVector<uint> &hashes, const QString &name,
                         uint hash, const SessionElement &child) {
        for (int i = 0; i < components.size(); ++i) {
            if (hashes[i] != hash || qAsConst(components)[i].texts().value(componentName) != name)
                continue;
            loadedSettings().load(components[i], child);
        }
    };
    // A listed component that the energy mode does not have matches nothing and is passed over.
    // One that is not listed keeps its definition's settings.
    for (const SessionElement &child : element.children()) {
        if (child.tagName() != QLatin1String("Component"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"), QStringLiteral("NONAME"));
        const uint hash = qHash(name);
        load(m_peripheralValues, peripheralHashes, name, hash, child);
        load(m_clockValues, clockHashes, name, hash, child);
    }
}

// Takes the values from whichever form the other state holds, so changes made through its
// component objects are carried over. Copying creates objects in neither state.
State::State(const State &other) :
    Component(other), QStandardItem(), m_modeName(other.m_modeName), m_familyText(other.m_familyText),
    m_descriptionText(other.m_descriptionText), m_durationSeconds(other.m_durationSeconds)
{
    // The copy's components are copies of the values, made into objects when asked for.
    other.visitComponents(false, [this](const ComponentValues &values) { m_peripheralValues.append(values); });
    other.visitComponents(true, [this](const ComponentValues &values) { m_clockValues.append(values); });
    markEnabled();
    m_externalCurrentUsed = other.m_externalCurrentUsed;
    m_externalCurrentAmperes = other.m_externalCurrentAmperes;
}

State::~State() { deleteComponents(); }

// Returns the first mode of that name and never null: a failed search throws -1, after a message
// unless the current batch has used up its limit.
XmlElement *State::findEnergyMode(const QString &name, const QString &family) const
{
    const QList<XmlElement *> modes = DefinitionManager::energyModes(family);
    for (XmlElement *mode : modes) {
        if (childText(mode, energyModeName) == name)
            return mode;
    }
    // The names are the file's: escaped and cut.
    if (!failureBatch || ++failureBatch->m_failed <= failureBatch->m_toldOneByOne)
        qCritical().noquote() << "No state " << util::quotedText(name) << " found for " << util::quotedText(family);
    throw -1;
}

// Batches nest on one thread and must end in the reverse order of their start, as scoped locals
// do. A failure counts for the innermost batch alone.
State::FailureBatch::FailureBatch(int toldOneByOne) : m_outer(failureBatch), m_toldOneByOne(toldOneByOne)
{
    failureBatch = this;
}

State::FailureBatch::~FailureBatch()
{
    failureBatch = m_outer;
    // With a limit of 3 and 10 failures, three were told singly and 7 are summed up here. At or
    // below the limit the difference is zero or negative and nothing is written.
    const int untold = m_failed - m_toldOneByOne;
    if (untold == 1)
        qCritical().noquote() << "No energy mode found for 1 more state";
    else if (untold > 1)
        qCritical().noquote() << QStringLiteral("No energy mode found for %1 more states").arg(util::groupedNumber(untold));
}

void State::markEnabled()
{
    Component::setEnabled(true);
    // The states of one energy mode hold the same settings of their own.
    m_values.shareConfiguration();
}

// Component pointers handed out earlier are dead after this. Clearing the flag brings
// visitComponents() back to the value vectors, which setUp() fills next; left set, it would go on
// reading the empty object lists.
void State::deleteComponents()
{
    qDeleteAll(m_clockList);
    m_clockList.clear();
    qDeleteAll(m_peripheralList);
    m_peripheralList.clear();
    m_clockValues.clear();
    m_peripheralValues.clear();
    m_componentsMade = false;
}

// Switches from values to objects, for both lists at once. A clock's change is reported twice,
// first as valueChanged() and then, through clockUpdated(), as clockChanged().
void State::makeComponents()
{
    if (m_componentsMade)
        return;
    m_componentsMade = true;
    for (const ComponentValues &values : qAsConst(m_clockValues)) {
        auto *clock = new Component(values);
        connect(clock, &Component::valueChanged, this, &State::valueChanged);
        connect(clock, &Component::valueChanged, this, &State::clockUpdated);
        m_clockList.append(clock);
    }
    for (const ComponentValues &values : qAsConst(m_peripheralValues)) {
        auto *peripheral = new Component(values);
        connect(peripheral, &Component::valueChanged, this, &State::valueChanged);
        m_peripheralList.append(peripheral);
    }
    // From here on the objects are the only holders of the settings, so no stale second copy can
    // be read.
    m_clockValues.clear();
    m_peripheralValues.clear();
}

// The list and its pointers stay the state's own. The objects last until the next setUp(), such as
// a change of energy mode, or the state's end.
QList<Component *> &State::peripherals()
{
    makeComponents();
    return m_peripheralList;
}

QList<Component *> &State::clocks()
{
    makeComponents();
    return m_clockList;
}

// Visits in the order of the definition's list, without creating objects. The visitor cannot stop
// the walk early.
template<typename Visit>
void State::visitComponents(bool clocks, Visit visit) const
{
    if (m_componentsMade) {
        for (const Component *component : clocks ? m_clockList : m_peripheralList)
            visit(component->values());
    } else {
        for (const ComponentValues &values : clocks ? m_clockValues : m_peripheralValues)
            visit(values);
    }
}

// Must follow Component::setUp(), which supplies the mode name for the path: "EM0" gives
// ":/graphics/EM0.png".
void State::setPicture()
{
    // Pictures need the GUI application; a console user of the model gets none.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Found by path in the pixmap cache: loading by name looks at the file each time.
    const QString path = QStringLiteral(":/graphics/") + Component::text(energyModeName) + QStringLiteral(".png");
    QPixmap picture;
    if (!QPixmapCache::find(path, &picture)) {
        picture.load(path);
        QPixmapCache::insert(path, picture);
    }
    QStandardItem::setData(picture, Qt::DecorationRole);
}

// Drops the old components before taking over the new definition. A null mode leaves the state
// without any.
void State::setUp(XmlElement *mode)
{
    deleteComponents();
    Component::setUp(mode);
    setPicture();
    if (!mode)
        return;
    // Needs Component::setUp() to have run, since addComponents() reads the family from the texts
    // it sets.
    addComponents(mode->child(energyModeClocks), m_clockValues);
    addComponents(mode->child(energyModePeripherals), m_peripheralValues);
}

// Entries are names to look up among the family's components. A name without a definition is
// skipped, so fewer components than entries may be added; a null list adds none.
void State::addComponents(const XmlElement *list, QVector<ComponentValues> &components)
{
    if (!list)
        return;
    const QString modeFamily = Component::text(energyModeFamily);
    const QList<XmlElement *> entries = list->children(energyModeComponent);
    components.reserve(components.size() + entries.size());
    for (const XmlElement *entry : entries) {
        XmlElement *definition = DefinitionManager::component(modeFamily, entry->text());
        if (!definition)
            continue;
        ComponentValues component;
        component.setUp(definition);
        components.append(component);
    }
}

// The caller owns the copy.
State *State::clone() { return new State(*this); }

// The first enabled clock whose name starts with "HF" sets the frequency, otherwise it stays at
// 32768 Hz. A setting of "14 MHz" gives 14 * 1e6 = 14000000; a missing or unreadable one gives 0.
void State::findClockFrequency(Period &period)
{
    period.frequency = 32768.0;
    bool found = false;
    visitComponents(true, [&](const ComponentValues &clock) {
        if (!found && clock.isEnabled() && clock.texts().value(componentName).startsWith(QLatin1String("HF"))) {
            period.frequency = SIValue(clock.configuration.value(frequencySetting).toString()).value();
            found = true;
        }
    });
}

// The caller sets period.voltage beforehand. The frequency has to be found before any current is
// added, because the components get both through scratch.
void State::fillPeriod(Period &period)
{
    period.duration = m_durationSeconds;
    findClockFrequency(period);
    Component::fillPeriod(period);

    Period scratch;
    scratch.voltage = period.voltage;
    scratch.frequency = period.frequency;
    const auto addEnabled = [&scratch](const ComponentValues &component) {
        if (component.isEnabled())
            component.addCurrent(scratch);
    };
    visitComponents(false, addEnabled);
    period.current = period.current + scratch.current;

    // Without this reset the peripherals would count twice: 2 mA of peripherals and 1 mA of clocks
    // would come to 2 + 3 = 5 mA instead of 3 mA.
    scratch.current = 0.0;
    visitComponents(true, addEnabled);
    period.current = period.current + scratch.current;

    if (m_externalCurrentUsed)
        period.current = period.current + m_externalCurrentAmperes;
}

// Clocks come before peripherals, the same order in which toXml() writes them.
void State::visitEnabledComponents(const std::function<void(const ComponentValues &)> &visit) const
{
    const auto enabled = [&visit](const ComponentValues &component) {
        if (component.isEnabled())
            visit(component);
    };
    visitComponents(true, enabled);
    visitComponents(false, enabled);
}

// Creates the element with the document but does not insert it; that is left to the caller.
QDomElement State::toXml(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("State"));
    element.setAttribute(QStringLiteral("description"), m_descriptionText);
    element.setAttribute(QStringLiteral("energyMode"), m_modeName);
    // Sixteen significant digits write 0.1 as "0.1", where 17 would give "0.10000000000000001". A
    // value that needs all 17 can come back slightly different.
    element.setAttribute(QStringLiteral("stateDuration"), QString::number(m_durationSeconds, 'g', 16));
    element.setAttribute(QStringLiteral("useExternalCurrent"),
                         m_externalCurrentUsed ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_externalCurrentUsed) {
        element.setAttribute(QStringLiteral("externalCurrent"), QString::number(m_externalCurrentAmperes, 'g', 16));
    }
    const auto appendEnabled = [&](const ComponentValues &component) {
        if (component.isEnabled())
            element.appendChild(component.toXml(document));
    };
    visitComponents(true, appendEnabled);
    visitComponents(false, appendEnabled);
    return element;
}

// Choosing the current mode again keeps the components' settings, while a change to another mode
// replaces them with that definition's.
void State::setEnergyMode(const QString &name)
{
    if (name == m_modeName)
        return;
    m_modeName = name;
    applyEnergyMode();
}

void State::applyEnergyMode()
{
    const QList<XmlElement *> modes = DefinitionManager::energyModes(Component::text(energyModeFamily));
    for (XmlElement *mode : modes) {
        if (childText(mode, energyModeName) == m_modeName) {
            setUp(mode);
            setPicture();
        }
    }
    // Sent after the setup, so that a receiver asking for clocks() or peripherals() gets the new
    // mode's objects.
    emit valueChanged();
    emit energyModeChanged();
}

void State::setDuration(double seconds)
{
    // Setting the same value again is silent, so a receiver that writes back what it was told does
    // not start an endless round.
    if (!(seconds == m_durationSeconds)) {
        m_durationSeconds = seconds;
        emit valueChanged();
    }
}

// The amount is kept and signalled even while the external current is switched off; fillPeriod()
// adds it only when it is on.
void State::setExternalCurrent(double amperes)
{
    if (!(amperes == m_externalCurrentAmperes)) {
        m_externalCurrentAmperes = amperes;
        emit valueChanged();
    }
}

void State::setUseExternalCurrent(bool use)
{
    if (use != m_externalCurrentUsed) {
        m_externalCurrentUsed = use;
        emit valueChanged();
    }
}

void State::setDescription(QString description)
{
    if (description != m_descriptionText) {
        m_descriptionText = description;
        emit valueChanged();
    }
}

void State::clockUpdated() { emit clockChanged(); }

QVariant State::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole: return data(Qt::EditRole).toString();
    case Qt::EditRole: return m_descriptionText;
    // Worked out anew on each request, at the supply voltage. The cast is needed because
    // fillPeriod() is not const.
    case currentRole: {
        Period period;
        period.voltage = supplyVoltage.value();
        const_cast<State *>(this)->fillPeriod(period);
        return period.current;
    }
    default: return QStandardItem::data(role);
    }
}

void State::setData(const QVariant &value, int role)
{
    switch (role) {
    // Both are derived when read, the display text from the description and the current from the
    // components, so there is nothing to store.
    case Qt::DisplayRole:
    case currentRole: return;
    case Qt::EditRole:
        if (value.canConvert<QString>())
            m_descriptionText = value.toString();
        return;
    default: QStandardItem::setData(value, role);
    }
}
