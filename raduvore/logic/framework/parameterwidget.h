#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace chip_config {

class Parameter;

// The editor of one Parameter: its label and one input chosen by the Parameter's type ("bool",
// "enum", "int", "float"; any other type shows the label alone). Building it writes nothing; each
// user change is written into the Parameter as text and announced with changed(Parameter*).
class ParameterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterWidget(Parameter *p);
    static ParameterWidget *create(Parameter *p);

    // Null once the Parameter has been destroyed.
    Parameter *parameter() const { return m_param; }

    // Called by a Parameter that is destroyed while its editor lives: the editor goes inert.
    void parameterDestroyed();

Q_SIGNALS:
    void changed(Parameter *p);

public Q_SLOTS:
    // Shows the Parameter's current value; a change of what is shown is written back and announced.
    void reloadParam();

private Q_SLOTS:
    void changed();

private:
    void buildInput();

    Parameter *m_param;
    QCheckBox *m_checkBox = nullptr;
    QComboBox *m_comboBox = nullptr;
    QSpinBox *m_spinBox = nullptr;
    QDoubleSpinBox *m_doubleSpinBox = nullptr;
};

} // namespace chip_config
