/*
 * Builds a label and one typed input for a Parameter and carries text both ways between them. The
 * constructor lays out the grid, then buildInput() fills the input and connects its signal last.
 * From then on a change runs changed(), which turns the input's state into text, stores it and
 * announces it; reloadParam() goes the other way and may set off changed() again. The one input
 * pointer that is not null tells both which type was built.
 */
#include "raduvore/logic/framework/parameterwidget.h"

#include "raduvore/logic/framework/logicerror.h"
#include "raduvore/logic/framework/parameter.h"
#include "util/helptext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace chip_config {

namespace {

// Compares the stored value, not the shown text; -1 when no option carries it.
int findOption(const QComboBox *comboBox, const QString &value)
{
    for (int i = 0; i < comboBox->count(); ++i) {
        if (comboBox->itemData(i, Qt::UserRole).toString() == value)
            return i;
    }
    return -1;
}

} // namespace

ParameterWidget::ParameterWidget(Parameter *p) : m_param(p)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!p->label().isNull()) {
        layout->addWidget(new QLabel(p->label()), 0, 0);
        layout->setColumnStretch(0, 1);
    }
    buildInput();
    if (!p->tooltip().isNull())
        util::setHelpText(this, p->tooltip());
}

ParameterWidget *ParameterWidget::create(Parameter *p) { return new ParameterWidget(p); }

void ParameterWidget::buildInput()
{
    // The cast relies on the constructor having installed a QGridLayout first.
    auto *layout = static_cast<QGridLayout *>(this->layout());
    const QString type = m_param->type().toLower();
    const QString value = m_param->value();
    bool ok = false;
    if (type == QLatin1String("bool")) {
        m_checkBox = new QCheckBox;
        m_checkBox->setChecked(value == QLatin1String("1"));
        layout->addWidget(m_checkBox, 0, 1);
        connect(m_checkBox, &QCheckBox::stateChanged, this, qOverload<>(&ParameterWidget::changed));
    } else if (type == QLatin1String("enum")) {
        m_comboBox = new QComboBox;
        for (const ParameterOption &option : m_param->options())
            m_comboBox->addItem(option.text, option.value);
        // Without a match the box stays on its first item while the Parameter keeps its own value;
        // nothing is written, as the signal is not yet connected.
        const int index = findOption(m_comboBox, value);
        if (index >= 0)
            m_comboBox->setCurrentIndex(index);
        layout->addWidget(m_comboBox, 0, 1);
        connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                qOverload<>(&ParameterWidget::changed));
    } else if (type == QLatin1String("int")) {
        m_spinBox = new QSpinBox;
        // The range comes before the value because a spin box clamps what it is given: with Qt's
        // own range of 0 to 99, a value of 500 set first would end as 99. A bound that does not
        // parse leaves Qt's in place.
        const int min = m_param->min().toInt(&ok, 10);
        if (ok)
            m_spinBox->setMinimum(min);
        const int max = m_param->max().toInt(&ok, 10);
        if (ok)
            m_spinBox->setMaximum(max);
        const int number = value.toInt(&ok, 10);
        if (ok)
            m_spinBox->setValue(number);
        const int step = m_param->step().toInt(&ok, 10);
        if (ok && step != 0)
            m_spinBox->setSingleStep(step);
        layout->addWidget(m_spinBox, 0, 1);
        connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<>(&ParameterWidget::changed));
    } else if (type == QLatin1String("float")) {
        m_doubleSpinBox = new QDoubleSpinBox;
        const double min = m_param->min().toDouble(&ok);
        if (ok)
            m_doubleSpinBox->setMinimum(min);
        const double max = m_param->max().toDouble(&ok);
        if (ok)
            m_doubleSpinBox->setMaximum(max);
        const double number = value.toDouble(&ok);
        if (ok)
            m_doubleSpinBox->setValue(number);
        const double step = m_param->step().toDouble(&ok);
        if (ok)
            m_doubleSpinBox->setSingleStep(step);
        layout->addWidget(m_doubleSpinBox, 0, 1);
        connect(m_doubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                qOverload<>(&ParameterWidget::changed));
    }
}

void ParameterWidget::parameterDestroyed()
{
    m_param = nullptr;
    setEnabled(false);
}

void ParameterWidget::changed()
{
    if (!m_param)
        return;
    QString text = QLatin1String("");
    if (m_checkBox) {
        text = m_checkBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (m_comboBox) {
        // No selection gives a null text, which unsets the value so that the default applies.
        text = m_comboBox->currentIndex() < 0 ? QString() : m_comboBox->currentData(Qt::UserRole).toString();
    } else if (m_spinBox) {
        text = QString::number(m_spinBox->value(), 10);
    } else if (m_doubleSpinBox) {
        // Six significant digits are kept, so 1234567 becomes "1.23457e+06".
        text = QString::number(m_doubleSpinBox->value(), 'g', 6);
    }
    // Stored before the announcement, so that a listener reads the new text from the Parameter.
    m_param->setValue(text);
    // A store or a logic rule that fails must not unwind into the input's event handling.
    runReportingErrors([this] { Q_EMIT changed(m_param); });
}

void ParameterWidget::reloadParam()
{
    if (!m_param)
        return;
    const QString value = m_param->value();
    if (m_checkBox) {
        m_checkBox->setChecked(value == QLatin1String("1"));
    } else if (m_comboBox) {
        // A value without an option clears the selection; if an item was selected, changed() runs
        // and unsets the value.
        m_comboBox->setCurrentIndex(findOption(m_comboBox, value));
    } else if (m_spinBox) {
        // Text that is no integer reads as 0, which the box then clamps to its range.
        m_spinBox->setValue(value.toInt(nullptr, 10));
    } else if (m_doubleSpinBox) {
        m_doubleSpinBox->setValue(value.toDouble());
    }
}

} // namespace chip_config
