#include "raduvore/logic/framework/parameter.h"

#include "raduvore/logic/framework/parameterwidget.h"

namespace chip_config {

Parameter::Parameter(const QString &name, const QString &label) : nameText(name), labelText(label) {}

Parameter::~Parameter()
{
    if (editor)
        editor->parameterDestroyed();
}

Parameter *Parameter::addOption(const QString &value, const QString &text)
{
    optionList.append(ParameterOption{value, text});
    return this;
}

Parameter *Parameter::addOptionUnless(bool excluded, const QString &value, const QString &text)
{
    if (excluded) {
        if (defaultText == value)
            defaultText = QLatin1String("");
        return this;
    }
    optionList.append(ParameterOption{value, text});
    if (defaultText.isEmpty())
        defaultText = value;
    return this;
}

Parameter *Parameter::setTooltip(const QString &tooltip)
{
    tooltipText = tooltip;
    return this;
}

Parameter *Parameter::setMin(const QString &min)
{
    minText = min;
    return this;
}

Parameter *Parameter::setMax(const QString &max)
{
    maxText = max;
    return this;
}

Parameter *Parameter::setDefault(const QString &defaultValue)
{
    defaultText = defaultValue;
    return this;
}

Parameter *Parameter::setNotify()
{
    notify = true;
    return this;
}

void Parameter::setWidget(ParameterWidget *widget) { editor = widget; }

ParameterWidget *Parameter::widget() const { return editor.data(); }

ParameterHolder::~ParameterHolder()
{
    for (Parameter *parameter : parameterList)
        delete parameter;
}

Parameter *ParameterHolder::add(const QString &name, const QString &label, const QString &type,
                                const QString &defaultValue)
{
    auto *parameter = new Parameter(name, label);
    parameter->typeText = type;
    parameter->defaultText = defaultValue;
    parameterList.append(parameter);
    return parameter;
}

Parameter *ParameterHolder::addEnum(const QString &name, const QString &label, const QString &defaultValue)
{
    return add(name, label, QStringLiteral("enum"), defaultValue);
}

Parameter *ParameterHolder::addInt(const QString &name, const QString &label, int defaultValue)
{
    return add(name, label, QStringLiteral("int"), QString::number(defaultValue, 10));
}

Parameter *ParameterHolder::addBool(const QString &name, const QString &label, bool defaultValue)
{
    return add(name, label, QStringLiteral("bool"), defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace chip_config
