/*
 * Gives a test storage for eleven words and a serial number, with the destination pointers already
 * aimed at it and a chosen fill that reveals items nobody stored.
 */
#pragma once
// Where a test lets qxlink_board_info store the twelve board-info items.

#include "commander/kitproto/qxlink_commands.h"

struct BoardInfoBuffers
{
    explicit BoardInfoBuffers(uint16_t fill = 0, uint32_t serialFill = 0) : serial(serialFill)
    {
        for (int i = 0; i < 11; ++i) {
            words[i] = fill;
            destinations.words[i] = &words[i];
        }
        destinations.serialNumber = &serial;
    }

    // The pointers of a copy would still lead into the storage of the original.
    BoardInfoBuffers(const BoardInfoBuffers &) = delete;
    BoardInfoBuffers &operator=(const BoardInfoBuffers &) = delete;

    uint16_t words[11];
    uint32_t serial;
    QxlinkBoardInfoDestinations destinations{};
};
