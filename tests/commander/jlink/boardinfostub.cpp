#include "tests/commander/jlink/boardinfostub.h"

#include "commander/jlink/boardinfohooks.h"

#include <QObject>

namespace {
int g_updates = 0;
QObject *g_lastCreated = nullptr;
} // namespace

// The connection manager only keeps the pointer and hands it back; the stand-in is a plain QObject child.
BoardInfo *jlink::createBoardInfo(QObject *parent)
{
    g_lastCreated = new QObject(parent);
    return reinterpret_cast<BoardInfo *>(g_lastCreated);
}

void jlink::updateBoardInfo(BoardInfo *info)
{
    if (reinterpret_cast<QObject *>(info) == g_lastCreated)
        ++g_updates;
}

int boardinfostub::updates() { return g_updates; }
void boardinfostub::resetUpdates() { g_updates = 0; }
BoardInfo *boardinfostub::lastCreated() { return reinterpret_cast<BoardInfo *>(g_lastCreated); }
