/*
 * Keeps an on/off value in a check box and mirrors it in m_checked. While the box exists it is the
 * one read and set; once it is destroyed the mirror answers and setValue announces changes itself.
 * The next widget() call builds a new box from the mirror.
 */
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
    // A box placed in a dialog belongs to its parent, so deleting it here would pull it out of the
    // dialog.
    if (m_checkBox && !m_checkBox->parent())
        delete m_checkBox;
}

void CustomSettingCheckBox::createCheckBox()
{
    m_checkBox = new QCheckBox;
    // Set before the connections below, so that restoring the state in a rebuilt box announces no
    // change.
    m_checkBox->setChecked(m_checked);
    QCheckBox *box = m_checkBox;
    // Connected before valueChanged, as Qt calls receivers in connection order: the mirror is
    // current when the change is announced.
    connect(box, &QCheckBox::stateChanged, this, [this](int state) { m_checked = state == Qt::Checked; });
    connectChanged(this, SLOT(valueChanged()));
}

bool CustomSettingCheckBox::isChecked() const
{
    return m_checkBox ? m_checkBox->checkState() == Qt::Checked : m_checked;
}

std::string CustomSettingCheckBox::value() const { return isChecked() ? "1" : "0"; }

void CustomSettingCheckBox::setValue(const std::string &value)
{
    const bool on = value == "1";
    if (m_checkBox) {
        m_checkBox->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    } else if (on != m_checked) {
        m_checked = on;
        valueChanged();
    }
}

QWidget *CustomSettingCheckBox::widget()
{
    if (!m_checkBox)
        createCheckBox();
    return m_checkBox;
}

CCode *CustomSettingCheckBox::code()
{
    CCode *chosen = isChecked() ? m_checkedCode.get() : m_uncheckedCode.get();
    return chosen ? chosen : CHardCode::EMPTY;
}

void CustomSettingCheckBox::connectChanged(QObject *receiver, const char *slot)
{
    // Needs a living box, and the connection ends with that box; a receiver must connect again
    // after a rebuild.
    connect(m_checkBox, SIGNAL(stateChanged(int)), receiver, slot);
}

StoredText CustomSettingCheckBox::checkStored(const std::string &text) const
{
    return checkStoredFlag(QString::fromLatin1(text.data(), int(text.size())));
}

} // namespace chip_config
