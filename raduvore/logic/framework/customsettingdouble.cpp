/*
 * Holds a number in a spin box and mirrors range and value in members for when the box is gone.
 * Text is parsed first and then takes the same path as a number, so both are clamped and rounded
 * alike. The next widget() call restores suffix, range and value in a new box.
 */
#include "raduvore/logic/framework/customsettingdouble.h"

#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/latin1text.h"

#include <QDoubleSpinBox>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>

namespace chip_config {

CustomSettingDouble::CustomSettingDouble(const std::string &key, const std::string &label, const std::string &suffix) :
    CustomSetting(key, label), m_suffix(suffix)
{
    createSpinBox();
}

CustomSettingDouble::~CustomSettingDouble()
{
    if (m_spinBox && !m_spinBox->parent())
        delete m_spinBox;
}

void CustomSettingDouble::createSpinBox()
{
    m_spinBox = new QDoubleSpinBox;
    m_spinBox->setSuffix(fromLatin1Text(m_suffix));
    // A new box already spans 0 to 99.99, so only another range has to be applied. It must come
    // before setValue, which clamps to the box's range: 150 in a range of 0 to 200 would otherwise
    // be restored as 99.99.
    if (m_minimum != m_spinBox->minimum() || m_maximum != m_spinBox->maximum())
        m_spinBox->setRange(m_minimum, m_maximum);
    m_spinBox->setValue(m_current);
    QDoubleSpinBox *box = m_spinBox;
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) { m_current = v; });
    connectChanged(this, SLOT(valueChanged()));
}

void CustomSettingDouble::setRange(double minimum, double maximum)
{
    this->m_minimum = minimum;
    // A maximum below the minimum leaves the minimum as the only value, as in the spin box: 5 and
    // 3 give 5 to 5.
    this->m_maximum = std::max(minimum, maximum);
    if (m_spinBox) {
        m_spinBox->setRange(minimum, maximum);
    } else {
        // Brings the kept number into the new range: 50 becomes 20 when the range shrinks to 0 to
        // 20, and the change is announced.
        setValue(m_current);
    }
}

void CustomSettingDouble::setValue(double number)
{
    if (m_spinBox) {
        m_spinBox->setValue(number);
        return;
    }
    // As the spin box would: clamp, then round to its two decimals.
    const double shown = QString::number(std::min(std::max(number, m_minimum), m_maximum), 'f', 2).toDouble();
    // With the range 0 to 99.99, 120 gives 99.99 and 3.14159 gives 3.14; setting 3.141 after that
    // changes nothing and stays silent.
    if (shown != m_current) {
        m_current = shown;
        valueChanged();
    }
}

double CustomSettingDouble::doubleValue() const { return m_spinBox ? m_spinBox->value() : m_current; }

std::string CustomSettingDouble::value() const { return boost::lexical_cast<std::string>(doubleValue()); }

void CustomSettingDouble::setValue(const std::string &value)
{
    // Throws on empty text or trailing characters such as "5 V" before any state changes.
    const double number = boost::lexical_cast<double>(value);
    // Not a number has no place in the range and nothing the spin box could show.
    if (std::isnan(number))
        throw boost::bad_lexical_cast();
    setValue(number);
}

QWidget *CustomSettingDouble::widget()
{
    if (!m_spinBox)
        createSpinBox();
    return m_spinBox;
}

CCode *CustomSettingDouble::code() { return CHardCode::EMPTY; }

void CustomSettingDouble::connectChanged(QObject *receiver, const char *slot)
{
    connect(m_spinBox, SIGNAL(valueChanged(double)), receiver, slot);
}

// The spin box clamps a number outside its range, so a number of any size is taken.
StoredText CustomSettingDouble::checkStored(const std::string &text) const { return checkStoredNumber(text); }

} // namespace chip_config
