#pragma once

#include <QObject>
#include <QString>

class QDomElement;

// One feedback-resistor option of an oscillator: the code that selects it and its resistance.
class R1Config : public QObject
{
    Q_OBJECT

public:
    explicit R1Config(const QDomElement &element);
    ~R1Config() override;

    const QString &code() const { return m_code; }
    double r1() const { return m_r1; }

    void dump() const;

private:
    QString m_code;
    double m_r1 = 0;
};
