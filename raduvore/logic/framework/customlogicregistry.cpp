#include "raduvore/logic/framework/customlogicregistry.h"

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QHash>

namespace chip_config {

namespace {

CustomLogicFactory currentFactory = &createCustomLogic;

QHash<ModuleConfig *, CustomLogic *> &cache()
{
    static QHash<ModuleConfig *, CustomLogic *> logics;
    return logics;
}

} // namespace

CustomLogic *createCustomLogic(CustomLogicDelegate *, ModuleConfig *)
{
    // No module has a settings logic yet.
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

CustomLogicFactory setCustomLogicFactory(CustomLogicFactory factory)
{
    CustomLogicFactory previous = currentFactory;
    currentFactory = factory ? factory : &createCustomLogic;
    return previous;
}

} // namespace chip_config
