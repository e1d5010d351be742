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

int findOption(const QComboBox *comboBox, const QString &value)
{
    for (int i = 0; i < comboBox->count(); ++i) {
        if (comboBox->itemData(i, Qt::UserRole).toString() == value)
            return i;
    }
    return -1;
}

} // namespace

ParameterWidget::ParameterWidget(Parameter *p) : param(p)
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
    auto *layout = static_cast<QGridLayout *>(this->layout());
    const QString type = param->type().toLower();
    const QString value = param->value();
    bool ok = false;
    if (type == QLatin1String("bool")) {
        checkBox = new QCheckBox;
        checkBox->setChecked(value == QLatin1String("1"));
        layout->addWidget(checkBox, 0, 1);
        connect(checkBox, &QCheckBox::stateChanged, this, qOverload<>(&ParameterWidget::changed));
    } else if (type == QLatin1String("enum")) {
        comboBox = new QComboBox;
        for (const ParameterOption &option : param->options())
            comboBox->addItem(option.text, option.value);
        const int index = findOption(comboBox, value);
        if (index >= 0)
            comboBox->setCurrentIndex(index);
        layout->addWidget(comboBox, 0, 1);
        connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                qOverload<>(&ParameterWidget::changed));
    } else if (type == QLatin1String("int")) {
        spinBox = new QSpinBox;
        const int min = param->min().toInt(&ok, 10);
        if (ok)
            spinBox->setMinimum(min);
        const int max = param->max().toInt(&ok, 10);
        if (ok)
            spinBox->setMaximum(max);
        const int number = value.toInt(&ok, 10);
        if (ok)
            spinBox->setValue(number);
        const int step = param->step().toInt(&ok, 10);
        if (ok && step != 0)
            spinBox->setSingleStep(step);
        layout->addWidget(spinBox, 0, 1);
        connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<>(&ParameterWidget::changed));
    } else if (type == QLatin1String("float")) {
        doubleSpinBox = new QDoubleSpinBox;
        const double min = param->min().toDouble(&ok);
        if (ok)
            doubleSpinBox->setMinimum(min);
        const double max = param->max().toDouble(&ok);
        if (ok)
            doubleSpinBox->setMaximum(max);
        const double number = value.toDouble(&ok);
        if (ok)
            doubleSpinBox->setValue(number);
        const double step = param->step().toDouble(&ok);
        if (ok)
            doubleSpinBox->setSingleStep(step);
        layout->addWidget(doubleSpinBox, 0, 1);
        connect(doubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                qOverload<>(&ParameterWidget::changed));
    }
}

void ParameterWidget::parameterDestroyed()
{
    param = nullptr;
    setEnabled(false);
}

void ParameterWidget::changed()
{
    if (!param)
        return;
    QString text = QLatin1String("");
    if (checkBox) {
        text = checkBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (comboBox) {
        text = comboBox->currentIndex() < 0 ? QString() : comboBox->currentData(Qt::UserRole).toString();
    } else if (spinBox) {
        text = QString::number(spinBox->value(), 10);
    } else if (doubleSpinBox) {
        text = QString::number(doubleSpinBox->value(), 'g', 6);
    }
    param->setValue(text);
    // A store or a logic rule that fails must not unwind into the input's event handling.
    runReportingErrors([this] { Q_EMIT changed(param); });
}

void ParameterWidget::reloadParam()
{
    if (!param)
        return;
    const QString value = param->value();
    if (checkBox) {
        checkBox->setChecked(value == QLatin1String("1"));
    } else if (comboBox) {
        comboBox->setCurrentIndex(findOption(comboBox, value));
    } else if (spinBox) {
        spinBox->setValue(value.toInt(nullptr, 10));
    } else if (doubleSpinBox) {
        doubleSpinBox->setValue(value.toDouble());
    }
}

} // namespace chip_config
