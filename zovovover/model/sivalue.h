#pragma once

#include <QChar>
#include <QString>

// A quantity with unit: read from texts such as "100 mA", "3000 mAH", "15 years" or "1.85V"
// into base units (A, V, Hz, s, A s) and written back with a fitting SI prefix or time unit.
class SIValue
{
public:
    SIValue() = default;
    explicit SIValue(const QString &text);
    SIValue(double number, const QString &unit);

    double value() const { return m_baseValue; }
    SIValue &operator*=(const double &factor);

    // Number and unit text; precision is the number of decimals, -1 for six.
    QString toString(int precision = -1) const;
    QString unitText() const;
    double displayValue() const;

    bool unitless() const { return m_isUnitless; }
    bool timeValue() const { return m_isTime; }
    QString unitName() const { return m_unit; }

    static double prefixFactor(QChar c);
    static bool isPrefix(QChar c);
    static QString prefixFor(double v);
    static QString timeUnitText(double t);

    void parse(const QString &text);
    void setNumberAndUnit(double number, QString unit);
    // The scale of a unit text; strips a leading prefix from it and keeps the rest as the unit.
    double unitScale(QString &unit) const;

private:
    bool m_isUnitless = false;
    double m_baseValue = 0.0;
    // The unit text may be rewritten while a value is written out.
    mutable QString m_unit;
    mutable bool m_isTime = false;
};
