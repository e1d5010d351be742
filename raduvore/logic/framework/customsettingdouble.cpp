#include "raduvore/logic/framework/customsettingdouble.h"

#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/latin1text.h"

#include <QDoubleSpinBox>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>

namespace chip_config {

CustomSettingDouble::CustomSettingDouble(const std::string &key, const std::string &label, const std::string &suffix) :
    CustomSetting(key, label), suffix(suffix)
{
    createSpinBox();
}

CustomSettingDouble::~CustomSettingDouble()
{
    if (spinBox && !spinBox->parent())
        delete spinBox;
}

void CustomSettingDouble::createSpinBox()
{
    spinBox = new QDoubleSpinBox;
    spinBox->setSuffix(fromLatin1Text(suffix));
    if (minimum != spinBox->minimum() || maximum != spinBox->maximum())
        spinBox->setRange(minimum, maximum);
    spinBox->setValue(current);
    QDoubleSpinBox *box = spinBox;
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) { current = v; });
    connectChanged(this, SLOT(valueChanged()));
}

void CustomSettingDouble::setRange(double minimum, double maximum)
{
    this->minimum = minimum;
    this->maximum = std::max(minimum, maximum);
    if (spinBox) {
        spinBox->setRange(minimum, maximum);
    } else {
        setValue(current);
    }
}

void CustomSettingDouble::setValue(double number)
{
    if (spinBox) {
        spinBox->setValue(number);
        return;
    }
    // As the spin box would: clamp, then round to its two decimals.
    const double shown = QString::number(std::min(std::max(number, minimum), maximum), 'f', 2).toDouble();
    if (shown != current) {
        current = shown;
        valueChanged();
    }
}

double CustomSettingDouble::doubleValue() const { return spinBox ? spinBox->value() : current; }

std::string CustomSettingDouble::value() const { return boost::lexical_cast<std::string>(doubleValue()); }

void CustomSettingDouble::setValue(const std::string &value)
{
    const double number = boost::lexical_cast<double>(value);
    // Not a number has no place in the range and nothing the spin box could show.
    if (std::isnan(number))
        throw boost::bad_lexical_cast();
    setValue(number);
}

QWidget *CustomSettingDouble::widget()
{
    if (!spinBox)
        createSpinBox();
    return spinBox;
}

CCode *CustomSettingDouble::code() { return CHardCode::EMPTY; }

void CustomSettingDouble::connectChanged(QObject *receiver, const char *slot)
{
    connect(spinBox, SIGNAL(valueChanged(double)), receiver, slot);
}

} // namespace chip_config
