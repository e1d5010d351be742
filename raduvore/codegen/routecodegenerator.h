#pragma once

#include <string>

namespace chip_config {

class CCode;
class ChipConfig;
class ModuleConfig;

// The routing sections: per enabled module its clock enable, logic code, location write and pin
// enables, then the switch-off of the debug pins when "DBG" is off.
class RouteCodeGenerator
{
public:
    CCode *generate(const ChipConfig *chipConfig) const;
    CCode *generateModule(ModuleConfig *moduleConfig) const;
    static bool isSkippedModule(const std::string &moduleName);
    CCode *generateEbiRoute(const ModuleConfig *ebiConfig) const;
    CCode *generateDebugDisable(const ChipConfig *chipConfig) const;
};

} // namespace chip_config
