// The erase and write plan of a flashing, without a target: what is erased, what each write command
// carries, how the programming budget is shared, and which images are refused before anything changes.

#include "commander/flash/flashplan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using commander::FlashChunk;
using commander::FlashGeometry;
using commander::FlashPlan;
using commander::FlashRefusal;

constexpr quint64 Flash128k = 0x20000;
constexpr quint64 Flash512k = 0x80000;
constexpr quint32 NorBase = 0x8C000000;

struct PlanCase
{
    const char *name;
    quint32 start;
    qint64 size;
    FlashGeometry geometry;
    double budget;
    FlashRefusal refusal;
    quint32 eraseAddress;
    quint32 eraseLength;
    quint32 erasePages;
    std::vector<FlashChunk> chunks;
    double chunkShare;
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

std::vector<FlashChunk> chunksOf(const FlashPlan &plan)
{
    std::vector<FlashChunk> chunks;
    for (quint64 i = 0; i < plan.chunkCount; ++i)
        chunks.push_back(plan.chunk(i));
    return chunks;
}

std::string describe(const std::vector<FlashChunk> &chunks)
{
    std::string text;
    for (const FlashChunk &c : chunks)
        text += std::to_string(c.address) + "+" + std::to_string(c.length) + " ";
    return text;
}

class FlashPlanTable : public testing::TestWithParam<PlanCase>
{};

TEST_P(FlashPlanTable, ErasesWritesAndSharesTheBudget)
{
    const PlanCase &c = GetParam();
    const FlashPlan plan = commander::planFlash(c.start, c.size, c.geometry, c.budget);
    EXPECT_EQ(int(plan.refusal), int(c.refusal));
    EXPECT_EQ(plan.eraseAddress, c.eraseAddress);
    EXPECT_EQ(plan.eraseLength, c.eraseLength);
    EXPECT_EQ(plan.erasePages, c.erasePages);
    EXPECT_EQ(describe(chunksOf(plan)), describe(c.chunks));
    EXPECT_DOUBLE_EQ(plan.chunkShare, c.chunkShare);
}

// Geometry: page size, buffer size, flash bytes, NOR bytes. Refused plans erase and write nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FlashPlanTable,
    testing::Values(
        PlanCase{"atAPageStart512",
                 0x400,
                 1000,
                 {512, 400, Flash128k, 0},
                 70,
                 FlashRefusal::None,
                 0x400,
                 1000,
                 2,
                 {{0x400, 400}, {0x590, 400}, {0x720, 200}},
                 68.0 / 3},
        // The erase starts at the page holding the start, so the bytes before the image in that page go too.
        PlanCase{"insideAPage2048",
                 0x1804,
                 0x1000,
                 {2048, 2048, 0x40000, 0},
                 50,
                 FlashRefusal::None,
                 0x1800,
                 0x1004,
                 3,
                 {{0x1804, 0x800}, {0x2004, 0x800}},
                 24},
        PlanCase{"endsAtTheFlashEnd4096",
                 0x7F000,
                 0x1000,
                 {4096, 3072, Flash512k, 0},
                 70,
                 FlashRefusal::None,
                 0x7F000,
                 0x1000,
                 1,
                 {{0x7F000, 3072}, {0x7FC00, 1024}},
                 34},
        PlanCase{"oneBytePastTheFlashEnd",
                 0x7F000,
                 0x1001,
                 {4096, 3072, Flash512k, 0},
                 70,
                 FlashRefusal::PastFlash,
                 0,
                 0,
                 0,
                 {},
                 0},
        PlanCase{"wholeFlashInOneChunk",
                 0,
                 0x20000,
                 {512, 0x20000, Flash128k, 0},
                 50,
                 FlashRefusal::None,
                 0,
                 0x20000,
                 256,
                 {{0, 0x20000}},
                 48},
        // An empty image erases no page and writes nothing; the budget has no chunk to go to.
        PlanCase{"emptyImage", 0x1004, 0, {512, 1152, Flash128k, 0}, 70, FlashRefusal::None, 0x1004, 0, 0, {}, 0},
        // A buffer of 0 bytes is no reason to refuse an image with nothing to write.
        PlanCase{"emptyImageNoBuffer", 0x1000, 0, {512, 0, Flash128k, 0}, 70, FlashRefusal::None, 0x1000, 0, 0, {}, 0},
        PlanCase{"noBuffer", 0x1000, 16, {512, 0, Flash128k, 0}, 70, FlashRefusal::NoBuffer, 0, 0, 0, {}, 0},
        PlanCase{"unalignedStart", 0x1002, 16, {512, 1152, Flash128k, 0}, 70, FlashRefusal::Unaligned, 0, 0, 0, {}, 0},
        // Without a usable page size the erase starts at the image and no page count is known.
        PlanCase{"pageSizeUnknown",
                 0x1004,
                 100,
                 {0, 1152, Flash128k, 0},
                 70,
                 FlashRefusal::None,
                 0x1004,
                 100,
                 0,
                 {{0x1004, 100}},
                 68},
        PlanCase{"pageSizeNotAPowerOfTwo",
                 0x1004,
                 100,
                 {1000, 1152, Flash128k, 0},
                 70,
                 FlashRefusal::None,
                 0x1004,
                 100,
                 0,
                 {{0x1004, 100}},
                 68},
        // A flash of unknown size bounds nothing.
        PlanCase{"flashSizeUnknown",
                 0x7F000,
                 0x1001,
                 {4096, 0x1000, 0, 0},
                 70,
                 FlashRefusal::None,
                 0x7F000,
                 0x1001,
                 2,
                 {{0x7F000, 0x1000}, {0x80000, 1}},
                 34},
        // The user page lies above the flash and is no part of it.
        PlanCase{"userPage",
                 0x0FE00000,
                 512,
                 {512, 1152, Flash128k, 0},
                 70,
                 FlashRefusal::None,
                 0x0FE00000,
                 512,
                 1,
                 {{0x0FE00000, 512}},
                 68},
        PlanCase{"endsAtTheNorEnd",
                 NorBase + 0xF00,
                 0x100,
                 {2048, 1152, Flash128k, 0x1000},
                 70,
                 FlashRefusal::None,
                 NorBase + 0x800,
                 0x800,
                 1,
                 {{NorBase + 0xF00, 0x100}},
                 68},
        PlanCase{"onePastTheNorEnd",
                 NorBase + 0xF00,
                 0x101,
                 {2048, 1152, Flash128k, 0x1000},
                 70,
                 FlashRefusal::PastNorFlash,
                 0,
                 0,
                 0,
                 {},
                 0},
        PlanCase{"belowTheNorFlash",
                 0x80000000,
                 16,
                 {2048, 1152, Flash128k, 0x1000},
                 70,
                 FlashRefusal::PastNorFlash,
                 0,
                 0,
                 0,
                 {},
                 0},
        PlanCase{"endsAtTheAddressSpaceEnd",
                 0xFFFFFF00,
                 0x100,
                 {512, 1152, Flash128k, 0},
                 70,
                 FlashRefusal::None,
                 0xFFFFFE00,
                 0x200,
                 1,
                 {{0xFFFFFF00, 0x100}},
                 68},
        PlanCase{"pastTheAddressSpace",
                 0xFFFFFF00,
                 512,
                 {512, 1152, Flash128k, 0},
                 70,
                 FlashRefusal::PastAddressSpace,
                 0,
                 0,
                 0,
                 {},
                 0},
        // Page rounding must not wrap the erase length to 0.
        PlanCase{"eraseLengthBeyond32Bits",
                 0x100,
                 0xFFFFFF00,
                 {512, 1152, 0, 0},
                 70,
                 FlashRefusal::PastAddressSpace,
                 0,
                 0,
                 0,
                 {},
                 0}),
    [](const testing::TestParamInfo<PlanCase> &paramInfo) { return std::string(paramInfo.param.name); });

// A loader that offers a tiny buffer makes many chunks: the plan still costs nothing to hold.
TEST(FlashPlan, TinyBufferOverALargeImage)
{
    const FlashPlan plan = commander::planFlash(0x10000000, 0x10000001, {512, 4, 0, 0}, 70);
    ASSERT_EQ(int(plan.refusal), int(FlashRefusal::None));
    EXPECT_EQ(plan.chunkCount, 0x4000001u);
    EXPECT_EQ(plan.chunk(0), (FlashChunk{0x10000000, 4}));
    EXPECT_EQ(plan.chunk(0x4000000), (FlashChunk{0x20000000, 1}));
    EXPECT_DOUBLE_EQ(plan.chunkShare * double(plan.chunkCount), 68);
}

// The check made before the loader runs, with the device information's sizes.
TEST(FlashPlan, PlacementAloneAgreesWithThePlan)
{
    EXPECT_EQ(int(commander::checkFlashPlacement(0x7F000, 0x1000, Flash512k, 0)), int(FlashRefusal::None));
    EXPECT_EQ(int(commander::checkFlashPlacement(0x7F000, 0x1001, Flash512k, 0)), int(FlashRefusal::PastFlash));
    EXPECT_EQ(int(commander::checkFlashPlacement(0x7F001, 0, Flash512k, 0)), int(FlashRefusal::Unaligned));
    EXPECT_EQ(int(commander::checkFlashPlacement(0x7F000, 0x1001, 0, 0)), int(FlashRefusal::None));
}

} // namespace
