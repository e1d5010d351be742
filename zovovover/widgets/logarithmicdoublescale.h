#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;
class QwtSlider;
class SIScaleDraw;

// Edits a positive quantity that spans many decades: a text field that reads a value with unit
// and SI prefix, above a slider over a logarithmic scale. Writes into the owner's variable and
// announces each change with valueChanged().
class LogarithmicDoubleScale : public QWidget
{
    Q_OBJECT

public:
    // minimum and maximum are positive, in base units; target must outlive the widget.
    LogarithmicDoubleScale(double minimum, double maximum, double value, double *target, const QString &unit,
                           QWidget *parent = nullptr);

    void setControlsEnabled(bool enabled);
    void setScalePrecision(int precision);

signals:
    void valueChanged();

public slots:
    // Shows the target's value.
    void setText();
    // Reads the typed text; a text that is no positive value leaves the target as it was and
    // marks the field, its tool tip saying why.
    void setValue();
    // Stores 10 to the power of the given decimal logarithm.
    void setLogarithmicValue(double logarithm);

private slots:
    void setSliderValue(double value);
    // Reads the field when the user left it or pressed Enter, only if they edited its text.
    void takeTypedText();

private:
    // Marks the field as holding a refused text, with `why` as its tool tip; empty: as taken.
    void markRefused(const QString &why);

    QwtSlider *m_slider;
    QVBoxLayout *m_mainLayout;
    SIScaleDraw *m_scaleDraw;
    QLineEdit *m_valueEdit;
    QString m_unit;
    double *m_target;
};
