/*
 * Stores module settings as text and lets a holder own them. The typed builders all pass through
 * add(), which appends in call order and keeps the default as text, so an int default of 61
 * becomes "61" and true becomes "1". A Parameter and its editor may die in either order.
 */
#include "raduvore/logic/framework/parameter.h"

#include "raduvore/logic/framework/parameterwidget.h"

namespace chip_config {

Parameter::Parameter(const QString &name, const QString &label) : m_nameText(name), m_labelText(label) {}

Parameter::~Parameter()
{
    // The guarded pointer is null if the editor died first, so only a living editor is told.
    if (m_editor)
        m_editor->parameterDestroyed();
}

Parameter *Parameter::addOption(const QString &value, const QString &text)
{
    m_optionList.append(ParameterOption{value, text});
    return this;
}

// An emptied default is taken over by the next offered option added here: with default
// acmpChannel0 and channels 0 and 1 excluded, the first call empties it, the second leaves it
// empty and channel 2 becomes the default.
Parameter *Parameter::addOptionUnless(bool excluded, const QString &value, const QString &text)
{
    if (excluded) {
        if (m_defaultText == value)
            m_defaultText = QLatin1String("");
        return this;
    }
    m_optionList.append(ParameterOption{value, text});
    if (m_defaultText.isEmpty())
        m_defaultText = value;
    return this;
}

Parameter *Parameter::setTooltip(const QString &tooltip)
{
    m_tooltipText = tooltip;
    return this;
}

Parameter *Parameter::setMin(const QString &min)
{
    m_minText = min;
    return this;
}

Parameter *Parameter::setMax(const QString &max)
{
    m_maxText = max;
    return this;
}

Parameter *Parameter::setDefault(const QString &defaultValue)
{
    m_defaultText = defaultValue;
    return this;
}

Parameter *Parameter::setNotify()
{
    m_notify = true;
    return this;
}

void Parameter::setWidget(ParameterWidget *widget) { m_editor = widget; }

ParameterWidget *Parameter::widget() const { return m_editor.data(); }

ParameterHolder::~ParameterHolder()
{
    // The builders hand out these pointers without giving up ownership, so they dangle once the
    // holder is gone.
    for (Parameter *parameter : m_parameterList)
        delete parameter;
}

Parameter *ParameterHolder::add(const QString &name, const QString &label, const QString &type,
                                const QString &defaultValue)
{
    auto *parameter = new Parameter(name, label);
    parameter->m_typeText = type;
    parameter->m_defaultText = defaultValue;
    m_parameterList.append(parameter);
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
