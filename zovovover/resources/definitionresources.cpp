/*
 * Registers two compiled-in resource collections, using a function-local static so that later
 * calls do nothing.
 */
#include "zovovover/resources/definitionresources.h"

#include <QtGlobal>

static void registerResources()
{
    Q_INIT_RESOURCE(definitions);
    Q_INIT_RESOURCE(graphics);
}

void initDefinitionResources()
{
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}
