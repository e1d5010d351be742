#pragma once

class BoardInfo;

// A board-info factory for the connection manager's tests: counts the refreshes the connection asks for.
namespace boardinfostub {
// Installs the stand-in factory and clears the count.
void install();
int updates();
BoardInfo *lastCreated();
} // namespace boardinfostub
