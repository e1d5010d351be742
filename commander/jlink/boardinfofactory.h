#pragma once

class BoardInfo;
class QObject;

// The connection manager owns a kit's BoardInfo but must not depend on the kit identity code (which itself
// uses the probe layer). The kit identity library (commander/identity) defines these two functions:
//
//   BoardInfo *jlink::createBoardInfo(QObject *parent) { return new BoardInfo(parent); }
//   void jlink::updateBoardInfo(BoardInfo *info) { info->updateInfo(); }
//
// commander_jlink links commander_identity when that target exists, so programs and tests that use the
// connection manager get them without further steps.
namespace jlink {

BoardInfo *createBoardInfo(QObject *parent);
void updateBoardInfo(BoardInfo *info);

} // namespace jlink
