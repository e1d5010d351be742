#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QStandardItem>
#include <QString>
#include <QVector>

#include <functional>

#include "zovovover/model/component.h"

class SessionElement;

// One step of the application's cyclic sequence: an energy mode with its clocks and peripherals,
// a duration and an optional external current. Also an item of the session's state list.
// Constructors refuse an unknown energy mode or an unreadable number by throwing the int -1.
// The clock and peripheral objects are made when they are first asked for: until then the state
// keeps their values only, which a session of thousands of states needs.
class State : public Component, public QStandardItem
{
    Q_OBJECT

public:
    // Item role of the state's present current in amperes.
    static constexpr int currentRole = Qt::UserRole + 3;

    // While one exists, the states made on its thread write the message of an unknown energy mode for
    // the first `toldOneByOne` that fail, and it writes one line with the count of the others when it
    // ends: a file of thousands of such states writes a few lines, not thousands. Outside one, every
    // such state writes its message.
    class FailureBatch
    {
    public:
        explicit FailureBatch(int toldOneByOne);
        ~FailureBatch();
        FailureBatch(const FailureBatch &) = delete;
        FailureBatch &operator=(const FailureBatch &) = delete;

    private:
        FailureBatch *m_outer;
        int m_toldOneByOne;
        int m_failed = 0;
        friend class State;
    };

    State(const QString &energyMode, const QString &family, const QString &description, double duration,
          bool useExternalCurrent, double externalCurrent);
    State(const QDomElement &element, const QString &family);
    State(const SessionElement &element, const QString &family);
    State(const State &other);
    ~State() override;

    State *clone() override;
    // The item's clone() const stays visible beside the state's own clone().
    using QStandardItem::clone;
    void setUp(XmlElement *definition) override;
    void fillPeriod(Period &period) override;
    void findClockFrequency(Period &period);

    QDomElement toXml(QDomDocument &document) const;
    // Calls `visit` with the values of every enabled clock, then of every enabled peripheral, each in
    // list order.
    void visitEnabledComponents(const std::function<void(const ComponentValues &)> &visit) const;

    void setEnergyMode(const QString &name);
    void applyEnergyMode();

    QString energyMode() const { return m_modeName; }
    QString family() const { return m_familyText; }
    QString description() const { return m_descriptionText; }
    double duration() const { return m_durationSeconds; }
    double externalCurrent() const { return m_externalCurrentAmperes; }
    bool useExternalCurrent() const { return m_externalCurrentUsed; }
    QList<Component *> &peripherals();
    QList<Component *> &clocks();

    void setDuration(double seconds);
    void setExternalCurrent(double amperes);
    void setUseExternalCurrent(bool use);

    QVariant data(int role = Qt::UserRole + 1) const override;
    void setData(const QVariant &value, int role = Qt::UserRole + 1) override;

public slots:
    void setDescription(QString description);

signals:
    void valueChanged();
    void clockChanged();
    void currentChanged();
    void energyModeChanged();

private slots:
    void clockUpdated();

private:
    XmlElement *findEnergyMode(const QString &name, const QString &family) const;
    // The values of one component per listed name that has a definition.
    void addComponents(const XmlElement *list, QVector<ComponentValues> &components);
    void markEnabled();
    void deleteComponents();
    // Makes the component objects from their values; clocks also report clockChanged().
    void makeComponents();
    // The values of every clock, then of every peripheral, from the objects once they exist.
    template<typename Visit>
    void visitComponents(bool clocks, Visit visit) const;
    void setPicture();

    QList<Component *> m_peripheralList;
    QList<Component *> m_clockList;
    QVector<ComponentValues> m_peripheralValues;
    QVector<ComponentValues> m_clockValues;
    bool m_componentsMade = false;
    QString m_modeName;
    QString m_familyText;
    QString m_descriptionText;
    double m_durationSeconds = 0.0;
    bool m_externalCurrentUsed = false;
    double m_externalCurrentAmperes = 0.0;
};
