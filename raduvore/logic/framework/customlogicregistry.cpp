#include "raduvore/logic/framework/customlogicregistry.h"

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/storedvalue.h"
#include "raduvore/logic/modules/acmplogic.h"
#include "raduvore/logic/modules/adclogic.h"
#include "raduvore/logic/modules/customlogiclcd.h"
#include "raduvore/logic/modules/daclogic.h"
#include "raduvore/logic/modules/opamplogic.h"
#include "raduvore/logic/modules/rtclogic.h"
#include "raduvore/logic/modules/usartlogic.h"
#include "raduvore/logic/modules/vcmplogic.h"
#include "raduvore/logic/modules/wdoglogic.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/xo/customlogicxo.h"

#include <QHash>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace chip_config {

namespace {

enum class Match { Equals, BeginsWith };

struct LogicRow
{
    Match match;
    const char *type;
    CustomLogicFactory create;
};

// A newer-style logic, wrapped: the logic first, then the adaptor that keeps the delegate.
template<class Logic>
CustomLogic *adapted(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    std::unique_ptr<Logic> logic(new Logic(config));
    auto *adaptor = new LogicAdaptor(delegate, logic.get());
    logic.release();
    return adaptor;
}

// An older-style logic, which takes the delegate itself.
template<class Logic>
CustomLogic *unwrapped(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    return new Logic(delegate, config);
}

// The LCD logic, on the parts whose LCD it drives.
template<class Logic>
CustomLogic *lcdLogic(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    if (!partOffersLcdLogic(config->getModule()->getPart()->getName()))
        return nullptr;
    return new Logic(delegate, config);
}

// First matching row wins; a module type without a row has no logic. Each module logic adds its row
// here when it lands (its class in raduvore/logic/modules/ or raduvore/xo/, linked by this library),
// keeping this order:
//   {Match::Equals, "LCD", &lcdLogic<CustomLogicLCD>},
//   {Match::Equals, "OPAMP", &adapted<OpampLogic>}, "ADC" AdcLogic, "DAC" DacLogic,
//   {Match::BeginsWith, "ACMP", &adapted<AcmpLogic>}, "WDOG" (equals) WdogLogic,
//   "USART" UsartLogic, "VCMP" VcmpLogic, "RTC" RtcLogic (begins with),
//   {Match::BeginsWith, "LFXO", &unwrapped<CustomLogicXO>}, the same for "HFXO".
const std::vector<LogicRow> &logicRows()
{
    // One row a line, so rows land without touching their neighbours.
    // clang-format off
    static const std::vector<LogicRow> rows = {
        {Match::Equals, "LCD", &lcdLogic<CustomLogicLCD>},
        {Match::Equals, "OPAMP", &adapted<OpampLogic>},
        {Match::Equals, "ADC", &adapted<AdcLogic>},
        {Match::Equals, "DAC", &adapted<DacLogic>},
        {Match::BeginsWith, "ACMP", &adapted<AcmpLogic>},
        {Match::Equals, "WDOG", &adapted<WdogLogic>},
        {Match::BeginsWith, "USART", &adapted<UsartLogic>},
        {Match::BeginsWith, "VCMP", &adapted<VcmpLogic>},
        {Match::BeginsWith, "RTC", &adapted<RtcLogic>},
        {Match::BeginsWith, "LFXO", &unwrapped<CustomLogicXO>},
        {Match::BeginsWith, "HFXO", &unwrapped<CustomLogicXO>},
    };
    // clang-format on
    return rows;
}

bool matches(const LogicRow &row, const std::string &type)
{
    return row.match == Match::Equals ? type == row.type : type.compare(0, std::strlen(row.type), row.type) == 0;
}

CustomLogicFactory currentFactory = &createCustomLogic;

QHash<ModuleConfig *, CustomLogic *> &cache()
{
    static QHash<ModuleConfig *, CustomLogic *> logics;
    return logics;
}

} // namespace

bool partOffersLcdLogic(const std::string &partName)
{
    const std::string prefix = partName.substr(0, 7);
    return prefix != "UVK32CP" && prefix != "UVK32BP" && prefix != "UVK32MP";
}

CustomLogic *createCustomLogic(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    const std::string type = config->getModule()->getType();
    for (const LogicRow &row : logicRows()) {
        if (matches(row, type))
            return row.create(delegate, config);
    }
    return nullptr;
}

CustomLogic *customLogicFor(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    auto found = cache().constFind(config);
    if (found != cache().constEnd()) {
        if (delegate)
            found.value()->setDelegate(delegate);
        return found.value();
    }
    CustomLogic *logic = currentFactory(delegate, config);
    if (!logic)
        return nullptr;
    cache().insert(config, logic);
    // The logic dies with its configuration, so a configuration made later at the same address
    // never receives it.
    QObject::connect(config, &QObject::destroyed, logic, [config, logic] {
        cache().remove(config);
        delete logic;
    });
    return logic;
}

std::string checkStoredSettings(ChipConfig &chipConfig)
{
    StoredSettingsCheck check;
    for (ModuleConfig *config : chipConfig.getModuleConfigs()) {
        if (config->getCustomKeyValueStore().empty())
            continue;
        // The logic reads its settings off a copy at the same location with an empty store, so neither the
        // project nor its logics change.
        Module *module = config->getModule();
        ModuleConfig copy(module);
        if (!module->getPinConfigurations().empty())
            copy.setPinConfiguration(config->getPinConfiguration());
        const std::unique_ptr<CustomLogic> logic(createCustomLogic(nullptr, &copy));
        if (!logic)
            continue;
        check.beginModule(config);
        logic->checkStoredValues(check);
    }
    check.resetNotOffered();
    return check.note();
}

CustomLogicFactory setCustomLogicFactory(CustomLogicFactory factory)
{
    CustomLogicFactory previous = currentFactory;
    currentFactory = factory ? factory : &createCustomLogic;
    return previous;
}

} // namespace chip_config
