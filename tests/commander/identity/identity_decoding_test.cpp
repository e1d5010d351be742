// Kit and target identity as decoded from what the kit and the target report.

#include "commander/identity/kitidentity.h"
#include "commander/identity/mcuidentity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Gives raw ids, version words and device information words to the identity classes and compares
// the decoded values with tables. The kit tests fill the fields of a KitIdentity and read what it
// derives from them. The target tests pack a part word with partWord(), wrap it with words() and
// pass the result to McuIdentity::decode(). No kit is opened, so each case depends on its own
// numbers alone.
struct BoardCase
{
    quint16 rawId;
    quint16 number;
    const char *kitName;
    bool starter;
    bool development;
};

void PrintTo(const BoardCase &c, std::ostream *os) { *os << std::hex << "0x" << c.rawId; }

class BoardNumbers : public testing::TestWithParam<BoardCase>
{};

TEST_P(BoardNumbers, NameAndClassFollowTheBoardNumber)
{
    KitIdentity kit;
    // The hexadecimal digits of the raw id are read as a decimal number, so 0x3921 becomes 3921.
    // An id that is not converted keeps its plain value, as 0x7000 stays 28672.
    kit.boardNumber = boardNumberFromRawId(GetParam().rawId);
    EXPECT_EQ(kit.boardNumber, GetParam().number);
    EXPECT_EQ(kit.kitName().toStdString(), GetParam().kitName);
    // The expected name also decides this flag, so the table needs no column for it.
    EXPECT_EQ(kit.isUnknownKit(), std::string(GetParam().kitName) == "Unknown Kit");
    EXPECT_EQ(kit.isStarterKit(), GetParam().starter);
    EXPECT_EQ(kit.isDevelopmentKit(), GetParam().development);
}

// The name goes by the exact number and the class by a range, so the two can disagree: 4000 has no
// name but counts as a starter kit, and 5920 is named a starter kit but is in neither class.
INSTANTIATE_TEST_SUITE_P(Table, BoardNumbers,
                         testing::Values(BoardCase{0x3921, 3921, "UVK32 Pellow Starter Kit", true, false},
                                         BoardCase{0x3930, 3930, "UVK32 Hollin Pellow Starter Kit", true, false},
                                         BoardCase{0x4020, 4020, "UVK32 Cardle Pellow Starter Kit", true, false},
                                         BoardCase{0x4120, 4120, "UVK32 Brannock Pellow Starter Kit", true, false},
                                         BoardCase{0x4121, 4121, "UVK32 Dasset Pellow Starter Kit", true, false},
                                         BoardCase{0x4320, 4320, "UVK32 Ferrow Pellow Starter Kit", true, false},
                                         BoardCase{0x5120, 5120, "UVK32 Pellow Development Kit", false, true},
                                         BoardCase{0x5121, 5121, "UVK32 Development Kit", false, true},
                                         // 5920 is past the development kits' range.
                                         BoardCase{0x5920, 5920, "UVQ Starter Kit", false, false},
                                         BoardCase{0x7000, 28672, "Unknown Kit", false, false},
                                         // Raw ids below the table keep their value, which may fall into a kit range.
                                         BoardCase{4000, 4000, "Unknown Kit", true, false},
                                         BoardCase{4920, 4920, "Unknown Kit", false, true},
                                         BoardCase{3919, 3919, "Unknown Kit", false, false}));

// The hardware word splits into two bytes, 0x0203 into 2 and 3. The firmware and FPGA words split
// into two four-bit fields and a byte: 0x2A10 gives 2, 10 and 16.
TEST(KitIdentity, VersionsSplitIntoTheirFields)
{
    KitIdentity kit;
    kit.hardwareVersion = 0x0203;
    kit.firmwareVersion = 0x1502;
    kit.fpgaVersion = 0x2A10;
    EXPECT_EQ(kit.hardwareMajor(), 2);
    EXPECT_EQ(kit.hardwareMinor(), 3);
    EXPECT_EQ(kit.firmwareMajor(), 1);
    EXPECT_EQ(kit.firmwareMinor(), 5);
    EXPECT_EQ(kit.firmwarePatch(), 2);
    EXPECT_EQ(kit.fpgaMajor(), 2);
    EXPECT_EQ(kit.fpgaMinor(), 10);
    EXPECT_EQ(kit.fpgaPatch(), 16);
}

// Each step adds a source that outranks the ones before: the hardware major version, then the
// variant, then the override once its flag is set.
TEST(KitIdentity, VariantFallsBackToTheHardwareMajorVersion)
{
    KitIdentity kit;
    kit.hardwareVersion = 0x0203;
    EXPECT_EQ(kit.effectiveVariant(), 2); // shown as 'C'
    kit.variant = 1;
    EXPECT_EQ(kit.effectiveVariant(), 1);
    kit.variantOverrideSet = true;
    kit.variantOverride = 4;
    EXPECT_EQ(kit.effectiveVariant(), 4);
}

// The real board number names a starter kit and the override a development kit, so the id, the
// class and the name each show which of the two they follow.
TEST(KitIdentity, BoardOverrideDecidesTheKitClass)
{
    KitIdentity kit;
    kit.boardNumber = 4121;
    kit.boardOverrideSet = true;
    kit.boardOverride = 5121;
    EXPECT_EQ(kit.boardId(), 5121);
    EXPECT_TRUE(kit.isDevelopmentKit());
    EXPECT_FALSE(kit.isStarterKit());
    EXPECT_EQ(kit.kitName().toStdString(), "UVK32 Development Kit");
}

struct AddressingCase
{
    quint16 board;
    quint16 firmware;
    bool lacks;
};

void PrintTo(const AddressingCase &c, std::ostream *os) { *os << c.board << std::hex << " fw 0x" << c.firmware; }

class SerialAddressing : public testing::TestWithParam<AddressingCase>
{};

TEST_P(SerialAddressing, OnlyEarlyFirmwareOfTwoKitsLacksIt)
{
    KitIdentity kit;
    kit.boardNumber = GetParam().board;
    kit.firmwareVersion = GetParam().firmware;
    EXPECT_EQ(kit.lacksSerialAddressing(), GetParam().lacks);
}

// For board 4020 the limit lies between 0x1501 and 0x1502, that is between 1.5.1 and 1.5.2. Board
// 4120 has addressing even with 0x1501, so the board number counts as well as the firmware.
INSTANTIATE_TEST_SUITE_P(Table, SerialAddressing,
                         testing::Values(AddressingCase{4020, 0x1501, true}, AddressingCase{4020, 0x1502, false},
                                         AddressingCase{3921, 0x0000, true}, AddressingCase{3921, 0x1601, false},
                                         AddressingCase{4020, 0x2001, false}, AddressingCase{4120, 0x1501, false},
                                         AddressingCase{5121, 0x0000, false}));

// Values 0 to 3 name the modes, and 0x80 added to them gives the automatic forms. The neighbours
// 4, 0x7F and 0x84 must be unknown, so no other bits may be masked away before the lookup.
TEST(KitIdentity, DebugModeNames)
{
    const std::pair<quint16, const char *> table[] = {
        {0, "In"},           {1, "Out"},           {2, "MCU"},           {3, "Off"},
        {0x80, "Auto - In"}, {0x81, "Auto - Out"}, {0x82, "Auto - MCU"}, {0x83, "Auto - Off"},
        {4, "Unknown"},      {0x7F, "Unknown"},    {0x84, "Unknown"},    {0xFFFF, "Unknown"},
    };
    for (const auto &row : table)
        EXPECT_EQ(debugModeName(row.first).toStdString(), row.second) << row.first;
}

// Sets the two words that most target cases vary; the other words keep their defaults.
McuIdentityWords words(quint32 partWord, quint32 sizes)
{
    McuIdentityWords w;
    w.partWord = partWord;
    w.memorySizes = sizes;
    return w;
}

// Packs the production revision into the top byte, the family into the next and the number into
// the low half: 17, 73 and 230 give 0x114900E6. The casts come before the shifts so that a large
// revision cannot reach a sign bit. Nothing is masked, so a number above 0xFFFF would run into the
// family.
quint32 partWord(int production, int family, int number)
{
    return (quint32(production) << 24) | (quint32(family) << 16) | quint32(number);
}

struct SizeCase
{
    int production;
    quint32 sizes;
    int flash;
    int sram;
    bool valid;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << "prod " << c.production << std::hex << " sizes 0x" << c.sizes;
}

class MemorySizes : public testing::TestWithParam<SizeCase>
{};

TEST_P(MemorySizes, HalvesSwapWithProductionRevisionFive)
{
    // With 0x00200080 the halves are 32 and 128. Revision 4 takes the high half as flash, revision
    // 5 the low half, so the same word gives 32 and 128 or 128 and 32.
    const McuIdentity id = McuIdentity::decode(words(partWord(GetParam().production, 71, 890), GetParam().sizes));
    EXPECT_EQ(id.flashSize, GetParam().flash);
    EXPECT_EQ(id.sramSize, GetParam().sram);
    EXPECT_EQ(id.valid, GetParam().valid);
}

// The rows stand on both sides of the limits: 1024 of flash and 128 of RAM are valid, while 1025,
// 129 and a zero in either half are not. The sizes are decoded even when the result is invalid.
INSTANTIATE_TEST_SUITE_P(Table, MemorySizes,
                         testing::Values(SizeCase{4, 0x00200080, 32, 128, true}, SizeCase{5, 0x00200080, 128, 32, true},
                                         SizeCase{0, 0x04000080, 1024, 128, true},
                                         SizeCase{4, 0x00200000, 32, 0, false}, SizeCase{4, 0x00200081, 32, 129, false},
                                         SizeCase{4, 0x00000010, 0, 16, false},
                                         SizeCase{4, 0x04010010, 1025, 16, false}));

struct PageCase
{
    int family;
    int production;
    quint32 sizes; // production revision >= 5: flash in the low half
    int pageSize;
    const char *partName;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.partName << " prod " << c.production; }

class PagesAndNames : public testing::TestWithParam<PageCase>
{};

TEST_P(PagesAndNames, FollowFamilyRevisionAndFlashSize)
{
    const McuIdentity id =
        McuIdentity::decode(words(partWord(GetParam().production, GetParam().family, 890), GetParam().sizes));
    // Ends the case here if the sizes were rejected, since the page size and name checks are meant
    // for a valid identity.
    ASSERT_TRUE(id.valid);
    EXPECT_EQ(id.pageSize(), GetParam().pageSize);
    EXPECT_EQ(id.partName().toStdString(), GetParam().partName);
}

// Family 72 gets 4096-byte pages only when both conditions hold: revision 13 with 256 of flash and
// revision 12 with 512 both stay at 2048. Family 73 keeps 512-byte pages even at revision 13 with
// 512. Families 70 and 71 share one series code.
INSTANTIATE_TEST_SUITE_P(Table, PagesAndNames,
                         testing::Values(PageCase{72, 13, 0x00200200, 4096, "UVK32BP890F512"},
                                         PageCase{72, 13, 0x00200100, 2048, "UVK32BP890F256"},
                                         PageCase{72, 12, 0x00200200, 2048, "UVK32BP890F512"},
                                         PageCase{73, 13, 0x00200200, 512, "UVK32CP890F512"},
                                         PageCase{74, 20, 0x00800400, 4096, "UVK32MP890F1024"},
                                         PageCase{75, 5, 0x00200080, 2048, "UVK32FP890F128"},
                                         PageCase{71, 5, 0x00200080, 512, "UVK32KP890F128"},
                                         PageCase{70, 5, 0x00200080, 512, "UVK32KP890F128"}));

// The minor revision joins the high four bits of pid2 and pid3: 0xAB and 0x3C give 0xA3. The major
// revision comes from the low bits of pid0, 0x41 giving 1. The unique number has uniqueHigh in its
// upper 32 bits, so swapped halves would show.
TEST(McuIdentity, RevisionsProductionAndUniqueNumber)
{
    McuIdentityWords w = words(partWord(17, 73, 230), 0x00100040);
    w.pid0 = 0x41;
    w.pid2 = 0xAB;
    w.pid3 = 0x3C;
    w.uniqueLow = 0x89ABCDEF;
    w.uniqueHigh = 0x01234567;
    const McuIdentity id = McuIdentity::decode(w);
    EXPECT_EQ(id.revisionMajor, 1);
    EXPECT_EQ(id.revisionMinor, 0xA3);
    EXPECT_EQ(id.productionRevision, 17);
    EXPECT_EQ(id.family, 73);
    EXPECT_EQ(id.partNumber, 230);
    EXPECT_EQ(id.uniqueId, 0x0123456789ABCDEFull);
    EXPECT_EQ(id.seriesCode().toStdString(), "CP");
}

} // namespace
