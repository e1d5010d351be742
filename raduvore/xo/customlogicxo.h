#pragma once

#include "raduvore/logic/framework/customlogic.h"

#include <QPointer>

#include <memory>
#include <string>

class OscillatorConfig;

namespace chip_config {

class CustomLogicXOWidget;

// The logic of the crystal oscillator modules LFXO and HFXO: one oscillator calculation for the
// module and its part, fed from the project's stored crystal values when the logic is made and from
// the settings panel afterwards. Its code goes into the clock section of the init function.
class CustomLogicXO : public CustomLogic
{
    Q_OBJECT

public:
    // Reads the oscillator data (util::IOException when it cannot) and applies the stored values
    // that the settings can take, without entering any key into the store.
    CustomLogicXO(CustomLogicDelegate *delegate, ModuleConfig *config);
    ~CustomLogicXO() override;

    // A new settings panel without parent, restored from the store and wired to the calculation.
    QWidget *createWidget() override;
    // A container of the settings' code (none) and the calculation's code. IllegalStateException
    // while a stored text that no setting can take is still stored: the first one in panel order.
    CCode *generateCode() override;
    // The revision as a choice among the calculation's revisions (where it offers a choice), the crystal
    // values as numbers.
    void checkStoredValues(StoredSettingsCheck &check) const override;

    OscillatorConfig *getOscillatorConfig() const { return m_oscillatorConfig.get(); }

private:
    friend class CustomLogicXOWidget;

    // Whether the calculation offers a choice of chip revision, and so a "revision" setting.
    bool offersRevisionChoice() const;
    void applyStoredValues();
    // IllegalStateException naming the first stored text that no setting can take.
    void refuseUntakenValues() const;

    std::unique_ptr<OscillatorConfig> m_oscillatorConfig;
    // The settings in the list belong to this panel's editors.
    QPointer<CustomLogicXOWidget> m_panel;
};

} // namespace chip_config
