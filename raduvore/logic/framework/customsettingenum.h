#pragma once

#include "raduvore/logic/framework/customsetting.h"
#include "raduvore/logic/framework/tracedpointer.h"

#include <QPointer>

#include <vector>

class QComboBox;

namespace chip_config {

// One choice of a CustomSettingEnum: the stored id, the shown label and the code it stands for.
// Allocated where the collector scans it, so the code survives between generations.
class EnumValue
{
public:
    EnumValue(const std::string &id, const std::string &label);

    static void *operator new(size_t size);
    static void operator delete(void *pointer);

    // The choice's code, or CHardCode::EMPTY when it has none.
    CCode *getCode() const;

    std::string m_id;
    std::string m_label;
    // Not owned, may be null; set by the owner after construction.
    TracedPointer<CCode> m_code;
};

// A choice among EnumValues, shown in a combo box; the value is the id of the current choice.
class CustomSettingEnum : public CustomSetting
{
public:
    CustomSettingEnum(const std::string &key, const std::string &label);
    ~CustomSettingEnum() override;

    // Builds the editor from values; the first choice becomes current.
    void createComboBox();

    // The current choice's id; empty when none is current.
    std::string value() const override;
    // Selects the first choice with that exact id; none when no choice has it.
    void setValue(const std::string &value) override;
    QWidget *widget() override;
    CCode *code() override;
    void connectChanged(QObject *receiver, const char *slot) override;
    StoredText checkStored(const std::string &text) const override;

    // The first choice whose id is the current value; IllegalStateException naming the text that
    // matched no choice when there is none.
    EnumValue *valueById() const;
    // The same, or null when there is none.
    EnumValue *currentChoice() const;

    // Owned, in combo-box order; append before createComboBox.
    std::vector<EnumValue *> m_values;

private:
    void buildComboBox(int currentIndex);
    int indexOf(const std::string &id) const;

    QPointer<QComboBox> m_comboBox;
    // The editor's current index, kept for when the editor is gone.
    int m_currentIndex = -1;
    // The last text set that matched no choice; kept until a choice is made.
    std::string m_unmatchedValue;
};

} // namespace chip_config
