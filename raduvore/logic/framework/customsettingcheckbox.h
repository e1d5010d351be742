#pragma once

#include "raduvore/logic/framework/customsetting.h"
#include "raduvore/logic/framework/tracedpointer.h"

#include <QPointer>

class QCheckBox;

namespace chip_config {

// An on/off setting shown as a check box; the value is "1" or "0".
class CustomSettingCheckBox : public CustomSetting
{
public:
    CustomSettingCheckBox(const std::string &key, const std::string &label);
    ~CustomSettingCheckBox() override;

    bool isChecked() const;

    std::string value() const override;
    // Only "1" checks the box.
    void setValue(const std::string &value) override;
    QWidget *widget() override;
    // checkedCode or uncheckedCode by the state; CHardCode::EMPTY when that one is null.
    CCode *code() override;
    void connectChanged(QObject *receiver, const char *slot) override;
    StoredText checkStored(const std::string &text) const override;

    // Not owned, may be null.
    TracedPointer<CCode> m_checkedCode;
    TracedPointer<CCode> m_uncheckedCode;

private:
    void createCheckBox();

    QPointer<QCheckBox> m_checkBox;
    // The box's state, kept for when the editor is gone.
    bool m_checked = false;
};

} // namespace chip_config
