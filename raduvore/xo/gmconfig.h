#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QDomElement;
class RoutConfig;

// One selectable transconductance programme of an oscillator: the register code that selects it,
// its transconductance range and its output-resistance rows in file order.
class GmConfig : public QObject
{
    Q_OBJECT

public:
    explicit GmConfig(const QDomElement &element);
    ~GmConfig() override;

    const QString &code() const { return m_code; }
    double gmMin() const { return m_gmMin; }
    double gmMax() const { return m_gmMax; }
    const QList<RoutConfig *> &routs() const { return m_routs; }

    // The output resistance's corners at a frequency, from the first row in file order that reaches
    // it; 0 when no row does or the frequency is 1e9 Hz or more.
    double routMin(double frequency) const;
    double routMax(double frequency) const;

    void dump() const;

private:
    const RoutConfig *routFor(double frequency) const;

    QList<RoutConfig *> m_routs;
    QString m_code;
    double m_gmMin = 0;
    double m_gmMax = 0;
};
