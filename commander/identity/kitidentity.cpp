/*
 * Turns raw identity values into board numbers, names and kit classes. The name and class tests go
 * through boardId(), so a board override changes them all together, while the raw id is translated
 * once, when the identity is read.
 */
#include "commander/identity/kitidentity.h"

namespace {

struct KnownBoard
{
    quint16 rawId;
    quint16 number;
    const char *name;
};

// Each raw id carries the board number in its hex digits: 0x3921 is 14625 as an integer but stands
// for board 3921.
const KnownBoard knownBoards[] = {
    {0x3921, 3921, "UVK32 Pellow Starter Kit"},
    {0x3930, 3930, "UVK32 Hollin Pellow Starter Kit"},
    {0x4020, 4020, "UVK32 Cardle Pellow Starter Kit"},
    {0x4120, 4120, "UVK32 Brannock Pellow Starter Kit"},
    {0x4121, 4121, "UVK32 Dasset Pellow Starter Kit"},
    {0x4320, 4320, "UVK32 Ferrow Pellow Starter Kit"},
    {0x5120, 5120, "UVK32 Pellow Development Kit"},
    {0x5121, 5121, "UVK32 Development Kit"},
    {0x5920, 5920, "UVQ Starter Kit"},
};

const char unknownKit[] = "Unknown Kit";

} // namespace

quint16 boardNumberFromRawId(quint16 rawId)
{
    for (const KnownBoard &board : knownBoards) {
        if (board.rawId == rawId)
            return board.number;
    }
    // An id outside the table keeps its integer value: 0x3922 stays 14626, which gets the unknown
    // name and falls in neither kit class.
    return rawId;
}

QString kitNameForBoard(quint16 boardNumber)
{
    for (const KnownBoard &board : knownBoards) {
        if (board.number == boardNumber)
            return QString::fromLatin1(board.name);
    }
    return QString::fromLatin1(unknownKit);
}

QString debugModeName(quint16 debugMode)
{
    static const char *const names[] = {"In", "Out", "MCU", "Off"};
    if (debugMode <= 3)
        return QString::fromLatin1(names[debugMode]);
    // The low two bits pick the same four names: 0x82 gives index 2, "Auto - MCU". The unread
    // default 0xFFFF ends up as "Unknown".
    if (debugMode >= 0x80 && debugMode <= 0x83)
        return QStringLiteral("Auto - ") + QString::fromLatin1(names[debugMode - 0x80]);
    return QStringLiteral("Unknown");
}

quint16 KitIdentity::boardId() const { return boardOverrideSet ? boardOverride : boardNumber; }

// The override wins, then the variant the kit sent, then the hardware major version:
// hardwareVersion 0x0102 without a variant gives 1.
quint16 KitIdentity::effectiveVariant() const
{
    if (variantOverrideSet)
        return variantOverride;
    if (variant != 0xFFFF)
        return variant;
    return static_cast<quint16>(hardwareMajor());
}

QString KitIdentity::kitName() const { return kitNameForBoard(boardId()); }

bool KitIdentity::isUnknownKit() const { return kitName() == QLatin1String(unknownKit); }

bool KitIdentity::isStarterKit() const { return boardId() >= 3920 && boardId() < 4920; }

bool KitIdentity::isDevelopmentKit() const { return boardId() >= 4920 && boardId() < 5920; }

bool KitIdentity::lacksSerialAddressing() const
{
    // Early firmware of these two starter kits cannot answer to a serial number.
    const bool oldBoard = boardNumber == 3921 || boardNumber == 4020;
    return oldBoard && firmwareVersion < 0x2000 && firmwareMinor() < 6 && firmwarePatch() < 2;
}
