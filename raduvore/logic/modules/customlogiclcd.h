#pragma once

#include "raduvore/logic/framework/customlogic.h"

#include <string>
#include <vector>

namespace chip_config {

class CustomSettingCheckBox;
class CustomSettingEnum;
class EnumValue;

// Settings of the segment LCD controller: voltage reference, multiplexing and one enable per group
// of four segment lines. Keeps the boost, COM and segment signals in step with the settings and
// writes its statements into the initialisation function.
class CustomLogicLCD : public CustomLogic
{
    Q_OBJECT

public:
    CustomLogicLCD(CustomLogicDelegate *delegate, ModuleConfig *config);
    ~CustomLogicLCD() override;

    // The default form with a note on single segment pins below it.
    QWidget *createWidget() override;
    // The voltage-reference and multiplexing statements, then the segment enable of the checked groups.
    CCode *generateCode() override;

    // "SEG" and n in decimal.
    static std::string segmentName(int n);
    int getGroupCount() const { return m_groupCount; }

    CustomSettingEnum *m_voltageReference;
    EnumValue *m_vddValue;
    EnumValue *m_internalBoosterValue;
    EnumValue *m_externalVoltageValue;
    CustomSettingEnum *m_multiplexing;
    EnumValue *m_staticValue;
    EnumValue *m_duplexValue;
    EnumValue *m_triplexValue;
    EnumValue *m_quadruplexValue;

private Q_SLOTS:
    void reflectEnumChange(CustomSetting *setting);
    void reflectGroupChange(CustomSetting *setting);

private:
    // Groups whose first segment has a pin at the selected location, counted up to the first that
    // has none; at most 10.
    int countSegmentGroups() const;
    void createVoltageReferenceCode();
    static CCode *multiplexingCode(const std::string &word);
    void signalsChangedNotify();

    int m_groupCount;
    std::vector<CustomSettingCheckBox *> m_groupCheckBoxes;
};

} // namespace chip_config
