#pragma once

#include <QList>
#include <QObject>

class QDomElement;
class R1Config;

// The feedback-resistor options of an oscillator, in file order.
class R1Val : public QObject
{
    Q_OBJECT

public:
    explicit R1Val(const QDomElement &element);
    ~R1Val() override;

    const QList<R1Config *> &configs() const { return m_configs; }

    void dump() const;

private:
    QList<R1Config *> m_configs;
};
