#include "tests/commander/jlink/boardinfostub.h"

#include "commander/jlink/boardinfofactory.h"

#include <QObject>

namespace {
int g_updates = 0;
QObject *g_lastCreated = nullptr;

// The connection manager only keeps the pointer and hands it back; the stand-in is a plain QObject child.
BoardInfo *createStandIn(QObject *parent)
{
    g_lastCreated = new QObject(parent);
    return reinterpret_cast<BoardInfo *>(g_lastCreated);
}

void countUpdate(BoardInfo *info)
{
    if (reinterpret_cast<QObject *>(info) == g_lastCreated)
        ++g_updates;
}
} // namespace

void boardinfostub::install()
{
    jlink::BoardInfoFactory factory;
    factory.create = createStandIn;
    factory.update = countUpdate;
    jlink::setBoardInfoFactory(factory);
    g_updates = 0;
}

int boardinfostub::updates() { return g_updates; }
BoardInfo *boardinfostub::lastCreated() { return reinterpret_cast<BoardInfo *>(g_lastCreated); }
