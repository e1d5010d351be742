#include "zovovover/widgets/logarithmicdoublescale.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <qwt_scale_engine.h>
#include <qwt_slider.h>

#include <cmath>

#include "zovovover/model/sivalue.h"
#include "zovovover/widgets/siscaledraw.h"

LogarithmicDoubleScale::LogarithmicDoubleScale(double minimum, double maximum, double value, double *target,
                                               const QString &unit, QWidget *parent) :
    QWidget(parent),
    unit(unit), target(target)
{
    mainLayout = new QVBoxLayout;

    valueEdit = new QLineEdit(this);
    valueEdit->setFixedWidth(100);
    valueEdit->setAlignment(Qt::AlignRight);

    if (value > 0) {
        setLogarithmicValue(std::log10(value));
    } else {
        // Zero and below have no logarithm: the target keeps the value rather than a NaN.
        *target = value;
        setText();
        emit valueChanged();
    }

    scaleDraw = new SIScaleDraw(unit, 1);

    // The slider holds the quantity itself on a logarithmic scale; 1000 steps from end to end
    // lie evenly on that scale.
    slider = new QwtSlider(Qt::Horizontal, this);
    slider->setScalePosition(QwtSlider::LeadingScale);
    slider->setTrough(true);
    slider->setGroove(false);
    slider->setScaleEngine(new QwtLogScaleEngine);
    slider->setScaleDraw(scaleDraw);
    slider->setBorderWidth(1);
    // The scale leaves no room below its labels for descenders ("days", "years").
    slider->setContentsMargins(0, 0, 0, QFontMetrics(slider->font()).descent());
    slider->setScale(minimum, maximum);
    slider->setTotalSteps(1000);
    slider->setPageSteps(1);
    slider->setValue(value);
    slider->setScaleMaxMinor(10);
    slider->setScaleMaxMajor(8);

    auto *row = new QHBoxLayout;
    row->addWidget(valueEdit);
    row->addStretch(0);
    mainLayout->addLayout(row);
    mainLayout->addWidget(slider);

    connect(slider, &QwtSlider::valueChanged, this, &LogarithmicDoubleScale::setSliderValue);
    connect(valueEdit, &QLineEdit::editingFinished, this, &LogarithmicDoubleScale::setValue);
    setLayout(mainLayout);
    setText();
}

void LogarithmicDoubleScale::setControlsEnabled(bool enabled)
{
    valueEdit->setEnabled(enabled);
    slider->setEnabled(enabled);
}

void LogarithmicDoubleScale::setScalePrecision(int precision)
{
    scaleDraw->setPrecision(precision);
    // The labels' extent sets the slider's layout.
    slider->updateGeometry();
    slider->update();
}

void LogarithmicDoubleScale::setText()
{
    valueEdit->setText(QStringLiteral("%1").arg(SIValue(*target, unit).toString(2)));
    markRefused(QString());
}

void LogarithmicDoubleScale::setValue()
{
    const double typed = SIValue(valueEdit->text()).value();
    if (typed > 0) {
        // The slider stops at its ends; the target takes the typed value.
        slider->setValue(typed);
        setLogarithmicValue(std::log10(typed));
    } else {
        // The refused text stays for the user to mend; the field says that it was not taken.
        markRefused(typed < 0 ? QStringLiteral("Not taken: the value is negative; it must be greater than 0.")
                              : QStringLiteral("Not taken: the value must be a number greater than 0, such as "
                                               "1.5m%1.")
                                    .arg(unit));
    }
    emit valueChanged();
}

void LogarithmicDoubleScale::markRefused(const QString &why)
{
    valueEdit->setToolTip(why);
    valueEdit->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("QLineEdit { background-color: #FFD6D6; }"));
}

void LogarithmicDoubleScale::setLogarithmicValue(double logarithm)
{
    *target = std::pow(10.0, logarithm);
    setText();
    emit valueChanged();
}

void LogarithmicDoubleScale::setSliderValue(double value) { setLogarithmicValue(std::log10(value)); }
