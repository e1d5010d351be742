#pragma once

#include "raduvore/logic/framework/customlogic.h"

namespace chip_config {

class CustomModuleLogic;
class Parameter;

// Serves a newer-style module logic as a CustomLogic: restores its Parameters from the store,
// builds and wires its editor, and wraps its code into a setup function with call and include.
class LogicAdaptor : public CustomLogic
{
    Q_OBJECT

public:
    // Takes ownership of the logic.
    LogicAdaptor(CustomLogicDelegate *delegate, CustomModuleLogic *logic);
    ~LogicAdaptor() override;

    QWidget *createWidget() override;
    // A CFunctionCall: "/* Custom initialization for N */" and "N_setup();", owning the
    // definition of "void N_setup(void)", with the include "qx_<type>.h".
    // IllegalArgumentException naming the setting when a value is none its type may put into C code.
    CCode *generateCode() override;
    // Each Parameter's verdict on the text stored under its name.
    void checkStoredValues(StoredSettingsCheck &check) const override;

    CustomModuleLogic *getLogic() const { return m_logic; }

private Q_SLOTS:
    void saveValue(Parameter *p);

private:
    void connectParameters();

    CustomModuleLogic *const m_logic;
};

} // namespace chip_config
