#pragma once

#include "raduvore/logic/framework/customsetting.h"

#include <QPointer>

class QDoubleSpinBox;

namespace chip_config {

// A number with a unit suffix, shown in a spin box (two decimals, 0 to 99.99 until setRange).
// The text form is the shortest round-trip decimal ("%.17g").
class CustomSettingDouble : public CustomSetting
{
public:
    CustomSettingDouble(const std::string &key, const std::string &label, const std::string &suffix);
    ~CustomSettingDouble() override;

    void setRange(double minimum, double maximum);
    // Clamped to the range and rounded to two decimals.
    void setValue(double number);
    double doubleValue() const;

    std::string value() const override;
    // The whole text must be one number, not "nan"; boost::bad_lexical_cast otherwise.
    void setValue(const std::string &value) override;
    QWidget *widget() override;
    CCode *code() override;
    void connectChanged(QObject *receiver, const char *slot) override;
    StoredText checkStored(const std::string &text) const override;

private:
    void createSpinBox();

    std::string m_suffix;
    QPointer<QDoubleSpinBox> m_spinBox;
    // The spin box's state, kept for when the editor is gone.
    double m_minimum = 0.0;
    double m_maximum = 99.99;
    double m_current = 0.0;
};

} // namespace chip_config
