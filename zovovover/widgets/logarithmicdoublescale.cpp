#include "zovovover/widgets/logarithmicdoublescale.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <qwt_scale_engine.h>
#include <qwt_slider.h>

#include <cmath>

#include "zovovover/model/sivalue.h"
#include "zovovover/widgets/siscaledraw.h"

LogarithmicDoubleScale::LogarithmicDoubleScale(double minimum, double maximum, double value, double *target,
                                               const QString &unit, QWidget *parent) :
    QWidget(parent),
    m_unit(unit), m_target(target)
{
    m_mainLayout = new QVBoxLayout;

    m_valueEdit = new QLineEdit(this);
    m_valueEdit->setFixedWidth(100);
    m_valueEdit->setAlignment(Qt::AlignRight);

    // The target keeps the value exactly: 10 to the power of its logarithm may differ in the last digit, and
    // zero and below have no logarithm.
    *target = value;
    setText();
    emit valueChanged();

    m_scaleDraw = new SIScaleDraw(unit, 1);

    // The slider holds the quantity itself on a logarithmic scale; 1000 steps from end to end
    // lie evenly on that scale.
    m_slider = new QwtSlider(Qt::Horizontal, this);
    m_slider->setScalePosition(QwtSlider::LeadingScale);
    m_slider->setTrough(true);
    m_slider->setGroove(false);
    m_slider->setScaleEngine(new QwtLogScaleEngine);
    m_slider->setScaleDraw(m_scaleDraw);
    m_slider->setBorderWidth(1);
    // The scale leaves no room below its labels for descenders ("days", "years").
    m_slider->setContentsMargins(0, 0, 0, QFontMetrics(m_slider->font()).descent());
    m_slider->setScale(minimum, maximum);
    m_slider->setTotalSteps(1000);
    m_slider->setPageSteps(1);
    m_slider->setValue(value);
    m_slider->setScaleMaxMinor(10);
    m_slider->setScaleMaxMajor(8);

    auto *row = new QHBoxLayout;
    row->addWidget(m_valueEdit);
    row->addStretch(0);
    m_mainLayout->addLayout(row);
    m_mainLayout->addWidget(m_slider);

    connect(m_slider, &QwtSlider::valueChanged, this, &LogarithmicDoubleScale::setSliderValue);
    connect(m_valueEdit, &QLineEdit::editingFinished, this, &LogarithmicDoubleScale::takeTypedText);
    setLayout(m_mainLayout);
    setText();
}

void LogarithmicDoubleScale::setControlsEnabled(bool enabled)
{
    m_valueEdit->setEnabled(enabled);
    m_slider->setEnabled(enabled);
}

void LogarithmicDoubleScale::setScalePrecision(int precision)
{
    m_scaleDraw->setPrecision(precision);
    // The labels' extent sets the slider's layout.
    m_slider->updateGeometry();
    m_slider->update();
}

void LogarithmicDoubleScale::setText()
{
    m_valueEdit->setText(QStringLiteral("%1").arg(SIValue(*m_target, m_unit).toString(2)));
    markRefused(QString());
}

void LogarithmicDoubleScale::takeTypedText()
{
    // Leaving a field the user did not edit keeps the value exactly, not as its rounded text reads.
    if (m_valueEdit->isModified())
        setValue();
}

void LogarithmicDoubleScale::setValue()
{
    const double typed = SIValue(m_valueEdit->text()).value();
    if (typed > 0) {
        // The slider stops at its ends; the target takes the typed value as it reads.
        {
            const QSignalBlocker quiet(m_slider);
            m_slider->setValue(typed);
        }
        *m_target = typed;
        setText();
    } else {
        // The refused text stays for the user to mend; the field says that it was not taken.
        markRefused(typed < 0 ? QStringLiteral("Not taken: the value is negative; it must be greater than 0.")
                              : QStringLiteral("Not taken: the value must be a number greater than 0, such as "
                                               "1.5m%1.")
                                    .arg(m_unit));
    }
    emit valueChanged();
}

void LogarithmicDoubleScale::markRefused(const QString &why)
{
    m_valueEdit->setToolTip(why);
    m_valueEdit->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("QLineEdit { background-color: #FFD6D6; }"));
}

void LogarithmicDoubleScale::setLogarithmicValue(double logarithm)
{
    *m_target = std::pow(10.0, logarithm);
    setText();
    emit valueChanged();
}

void LogarithmicDoubleScale::setSliderValue(double value) { setLogarithmicValue(std::log10(value)); }
