#include "raduvore/logic/framework/customsettingcheckbox.h"

#include "raduvore/ccode/chardcode.h"

#include <QCheckBox>

namespace chip_config {

CustomSettingCheckBox::CustomSettingCheckBox(const std::string &key, const std::string &label) :
    CustomSetting(key, label)
{
    createCheckBox();
}

CustomSettingCheckBox::~CustomSettingCheckBox()
{
    if (checkBox && !checkBox->parent())
        delete checkBox;
}

void CustomSettingCheckBox::createCheckBox()
{
    checkBox = new QCheckBox;
    checkBox->setChecked(checked);
    QCheckBox *box = checkBox;
    connect(box, &QCheckBox::stateChanged, this, [this](int state) { checked = state == Qt::Checked; });
    connectChanged(this, SLOT(valueChanged()));
}

bool CustomSettingCheckBox::isChecked() const { return checkBox ? checkBox->checkState() == Qt::Checked : checked; }

std::string CustomSettingCheckBox::value() const { return isChecked() ? "1" : "0"; }

void CustomSettingCheckBox::setValue(const std::string &value)
{
    const bool on = value == "1";
    if (checkBox) {
        checkBox->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    } else if (on != checked) {
        checked = on;
        valueChanged();
    }
}

QWidget *CustomSettingCheckBox::widget()
{
    if (!checkBox)
        createCheckBox();
    return checkBox;
}

CCode *CustomSettingCheckBox::code()
{
    CCode *chosen = isChecked() ? checkedCode.get() : uncheckedCode.get();
    return chosen ? chosen : CHardCode::EMPTY;
}

void CustomSettingCheckBox::connectChanged(QObject *receiver, const char *slot)
{
    connect(checkBox, SIGNAL(stateChanged(int)), receiver, slot);
}

} // namespace chip_config
