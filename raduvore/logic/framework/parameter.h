#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>

namespace chip_config {

class ParameterWidget;

// One choice of an "enum" Parameter: the value written into C code unchanged, and the shown text.
struct ParameterOption
{
    QString value;
    QString text;
};

// One text-valued setting of a module logic. A null value means "not set" and the default applies;
// the empty text is a set value. Created only by a ParameterHolder.
class Parameter
{
public:
    Parameter(const QString &name, const QString &label);
    // Tells a live editor that its Parameter is gone.
    ~Parameter();

    Parameter(const Parameter &) = delete;
    Parameter &operator=(const Parameter &) = delete;

    // Chaining builders.
    Parameter *addOption(const QString &value, const QString &text);
    // Adds the option unless excluded; keeps the default on an option that is offered.
    Parameter *addOptionUnless(bool excluded, const QString &value, const QString &text);
    Parameter *setTooltip(const QString &tooltip);
    Parameter *setMin(const QString &min);
    Parameter *setMax(const QString &max);
    Parameter *setDefault(const QString &defaultValue);
    Parameter *setNotify();

    void setLabel(const QString &label) { m_labelText = label; }
    void setValue(const QString &value) { m_currentValue = value; }
    // The editor now editing this Parameter; the reference clears itself when the editor dies.
    void setWidget(ParameterWidget *widget);

    QString name() const { return m_nameText; }
    QString label() const { return m_labelText; }
    QString tooltip() const { return m_tooltipText; }
    QString defaultValue() const { return m_defaultText; }
    QString type() const { return m_typeText; }
    QString min() const { return m_minText; }
    QString max() const { return m_maxText; }
    QString step() const { return m_stepText; }
    // The set value, or the default while none is set.
    QString value() const { return m_currentValue.isNull() ? m_defaultText : m_currentValue; }
    const QList<ParameterOption> &options() const { return m_optionList; }
    bool notifies() const { return m_notify; }
    ParameterWidget *widget() const;

private:
    friend class ParameterHolder;

    QString m_nameText;
    QString m_labelText;
    QString m_tooltipText;
    QString m_defaultText;
    QString m_currentValue;
    QString m_typeText;
    QString m_minText;
    QString m_maxText;
    QString m_stepText;
    QList<ParameterOption> m_optionList;
    QPointer<ParameterWidget> m_editor;
    bool m_notify = false;
};

// Owns the Parameters of one module logic, in declaration order.
class ParameterHolder
{
public:
    ParameterHolder() = default;
    ~ParameterHolder();

    ParameterHolder(const ParameterHolder &) = delete;
    ParameterHolder &operator=(const ParameterHolder &) = delete;

    Parameter *addEnum(const QString &name, const QString &label, const QString &defaultValue);
    Parameter *addInt(const QString &name, const QString &label, int defaultValue);
    Parameter *addBool(const QString &name, const QString &label, bool defaultValue);

    QList<Parameter *> parameters() const { return m_parameterList; }

protected:
    // A Parameter of any type text; the builders above use it.
    Parameter *add(const QString &name, const QString &label, const QString &type, const QString &defaultValue);

private:
    QList<Parameter *> m_parameterList;
};

} // namespace chip_config

// Carried by the editors' changed(Parameter*) signal.
Q_DECLARE_METATYPE(chip_config::Parameter *)
