#pragma once

#include <QObject>

namespace chip_config {

class CCode;
class ModuleConfig;

// What a logic reports back to the dialog that hosts it.
class CustomLogicDelegate
{
public:
    virtual ~CustomLogicDelegate() = default;
};

// The settings logic of one module configuration, as the dialog and the code generator see it.
class CustomLogic : public QObject
{
    Q_OBJECT

public:
    CustomLogic(CustomLogicDelegate *delegate, ModuleConfig *moduleConfig);
    ~CustomLogic() override;

    // The module's custom C code as the current settings give it; never null.
    virtual CCode *generateCode() = 0;

    CustomLogicDelegate *getDelegate() const { return delegate; }
    void setDelegate(CustomLogicDelegate *delegate) { this->delegate = delegate; }
    ModuleConfig *getModuleConfig() const { return moduleConfig; }

protected:
    CustomLogicDelegate *delegate;
    ModuleConfig *moduleConfig;
};

} // namespace chip_config
