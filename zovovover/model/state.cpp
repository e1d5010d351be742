#include "zovovover/model/state.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/xmlelement.h"

namespace {

const QString hfrcoName = QStringLiteral("HFRCO");
const QString frequencySetting = QStringLiteral("Frequency");

// A real number of a session file: refused (-1) when it does not read, or is not finite.
double readNumber(const QDomElement &element, const QString &name, const QString &fallback)
{
    bool ok = false;
    const double number = element.attribute(name, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw -1;
    return number;
}

} // namespace

State::State(const QString &energyMode, const QString &family, const QString &description, double duration,
             bool useExternalCurrent, double externalCurrent) :
    m_modeName(energyMode),
    m_familyText(family), m_descriptionText(description), m_durationSeconds(duration),
    m_externalCurrentUsed(useExternalCurrent), m_externalCurrentAmperes(externalCurrent)
{
    XmlElement *mode = findEnergyMode(m_modeName, m_familyText);
    State::setUp(mode);
    Component::setEnabled(true);
    for (Component *clock : qAsConst(m_clockList)) {
        if (clock->text(componentName) == hfrcoName)
            clock->setEnabled(true);
    }
}

State::State(const QDomElement &element, const QString &family) : m_familyText(family)
{
    m_modeName = element.attribute(QStringLiteral("energyMode"), QStringLiteral("EM0"));
    m_descriptionText = element.attribute(QStringLiteral("description"), QString());
    m_externalCurrentUsed =
        element.attribute(QStringLiteral("useExternalCurrent"), QStringLiteral("0")) == QLatin1String("1");
    m_externalCurrentAmperes = readNumber(element, QStringLiteral("externalCurrent"), QStringLiteral("0.001"));
    m_durationSeconds = readNumber(element, QStringLiteral("stateDuration"), QStringLiteral("1"));
    XmlElement *mode = findEnergyMode(m_modeName, m_familyText);
    State::setUp(mode);
    Component::setEnabled(true);
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.isNull() || child.tagName() != QLatin1String("Component"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"), QStringLiteral("NONAME"));
        for (Component *peripheral : qAsConst(m_peripheralList)) {
            if (peripheral->text(componentName) == name)
                peripheral->loadConfiguration(child);
        }
        for (Component *clock : qAsConst(m_clockList)) {
            if (clock->text(componentName) == name)
                clock->loadConfiguration(child);
        }
    }
}

State::State(const State &other) :
    Component(other), QStandardItem(), m_modeName(other.m_modeName), m_familyText(other.m_familyText),
    m_descriptionText(other.m_descriptionText), m_durationSeconds(other.m_durationSeconds)
{
    for (Component *peripheral : other.m_peripheralList)
        m_peripheralList.append(peripheral->clone());
    for (Component *clock : other.m_clockList)
        m_clockList.append(clock->clone());
    Component::setEnabled(true);
    m_externalCurrentUsed = other.m_externalCurrentUsed;
    m_externalCurrentAmperes = other.m_externalCurrentAmperes;
}

State::~State() { deleteComponents(); }

XmlElement *State::findEnergyMode(const QString &name, const QString &family) const
{
    const QList<XmlElement *> modes = DefinitionManager::energyModes(family);
    for (XmlElement *mode : modes) {
        if (childText(mode, energyModeName) == name)
            return mode;
    }
    qCritical() << "No state " << name << " found for " << family;
    throw -1;
}

void State::deleteComponents()
{
    qDeleteAll(m_clockList);
    m_clockList.clear();
    qDeleteAll(m_peripheralList);
    m_peripheralList.clear();
}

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

void State::setUp(XmlElement *mode)
{
    deleteComponents();
    Component::setUp(mode);
    setPicture();
    if (!mode)
        return;
    addComponents(mode->child(energyModeClocks), m_clockList, true);
    addComponents(mode->child(energyModePeripherals), m_peripheralList, false);
}

void State::addComponents(const XmlElement *list, QList<Component *> &components, bool clocks)
{
    if (!list)
        return;
    const QString modeFamily = Component::text(energyModeFamily);
    const QList<XmlElement *> entries = list->children(energyModeComponent);
    for (const XmlElement *entry : entries) {
        XmlElement *definition = DefinitionManager::component(modeFamily, entry->text());
        if (!definition)
            continue;
        auto *component = new Component(definition);
        connect(component, &Component::valueChanged, this, &State::valueChanged);
        if (clocks)
            connect(component, &Component::valueChanged, this, &State::clockUpdated);
        components.append(component);
    }
}

State *State::clone() { return new State(*this); }

void State::findClockFrequency(Period &period)
{
    period.frequency = 32768.0;
    for (const Component *clock : qAsConst(m_clockList)) {
        if (clock->isEnabled() && clock->text(componentName).startsWith(QLatin1String("HF"))) {
            period.frequency = SIValue(clock->configurationValue(frequencySetting).toString()).value();
            return;
        }
    }
}

void State::fillPeriod(Period &period)
{
    period.duration = m_durationSeconds;
    findClockFrequency(period);
    Component::fillPeriod(period);

    Period scratch;
    scratch.voltage = period.voltage;
    scratch.frequency = period.frequency;
    for (Component *peripheral : qAsConst(m_peripheralList)) {
        if (peripheral->isEnabled())
            peripheral->fillPeriod(scratch);
    }
    period.current = period.current + scratch.current;

    scratch.current = 0.0;
    for (Component *clock : qAsConst(m_clockList)) {
        if (clock->isEnabled())
            clock->fillPeriod(scratch);
    }
    period.current = period.current + scratch.current;

    if (m_externalCurrentUsed)
        period.current = period.current + m_externalCurrentAmperes;
}

QDomElement State::toXml(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("State"));
    element.setAttribute(QStringLiteral("description"), m_descriptionText);
    element.setAttribute(QStringLiteral("energyMode"), m_modeName);
    element.setAttribute(QStringLiteral("stateDuration"), QString::number(m_durationSeconds, 'g', 16));
    element.setAttribute(QStringLiteral("useExternalCurrent"),
                         m_externalCurrentUsed ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_externalCurrentUsed) {
        element.setAttribute(QStringLiteral("externalCurrent"), QString::number(m_externalCurrentAmperes, 'g', 16));
    }
    for (const Component *clock : m_clockList) {
        if (clock->isEnabled())
            element.appendChild(clock->toXml(document));
    }
    for (const Component *peripheral : m_peripheralList) {
        if (peripheral->isEnabled())
            element.appendChild(peripheral->toXml(document));
    }
    return element;
}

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
    emit valueChanged();
    emit energyModeChanged();
}

void State::setDuration(double seconds)
{
    if (!(seconds == m_durationSeconds)) {
        m_durationSeconds = seconds;
        emit valueChanged();
    }
}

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
    case Qt::DisplayRole:
    case currentRole: return;
    case Qt::EditRole:
        if (value.canConvert<QString>())
            m_descriptionText = value.toString();
        return;
    default: QStandardItem::setData(value, role);
    }
}
