#include "zovovover/resources/definitionresources.h"

#include <QtGlobal>

static void registerDefinitions() { Q_INIT_RESOURCE(definitions); }

void initDefinitionResources()
{
    static const bool registered = (registerDefinitions(), true);
    Q_UNUSED(registered);
}
