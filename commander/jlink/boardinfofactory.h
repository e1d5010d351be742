#pragma once

class BoardInfo;
class QObject;

// The connection manager owns a kit's BoardInfo, but the kit identity code lives in a library above
// the probe layer. The program installs the factory at start-up (commander::installBoardInfoFactory),
// before it makes a connection manager; tests install their own. Without one, a connection manager
// has no board info.
namespace jlink {

struct BoardInfoFactory
{
    BoardInfo *(*create)(QObject *parent) = nullptr;
    void (*update)(BoardInfo *info) = nullptr;
};

void setBoardInfoFactory(const BoardInfoFactory &factory);
const BoardInfoFactory &boardInfoFactory();

} // namespace jlink
