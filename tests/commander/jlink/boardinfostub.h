#pragma once

class BoardInfo;

// Stand-in for the kit identity's board info hooks: counts the refreshes the connection asks for.
namespace boardinfostub {
int updates();
void resetUpdates();
BoardInfo *lastCreated();
} // namespace boardinfostub
