// The catalogue generator on small descriptions: ranges, outlines, how a part is put together, and
// the errors that point at the faulty line.

#include "builder.h"
#include "description.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace catalogue_gen;
using namespace chip_config;

namespace {

// Drives the catalogue generator with small inputs and checks the exact result at three depths.
// List expansion and package outlines are tested by calling expandList and buildPackage directly.
// Whole catalogues go through DescriptionFolder, which holds the text of five description files in
// a map, writes them to a temporary folder, reads them back and builds the catalogue. A test
// changes the map first and builds afterwards, since the files are written only inside build().
// The fault cases reuse the same folder and compare the message of the DescriptionError that stops
// the build.
struct RangeCase
{
    const char *text;
    std::vector<std::string> expanded;
};

// GoogleTest finds this overload through the namespace of RangeCase, so a failing case prints its
// input text instead of the raw bytes of the struct.
void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.text; }

class ExpandListTest : public testing::TestWithParam<RangeCase>
{};

TEST_P(ExpandListTest, ExpandsRangesInOrder) { EXPECT_EQ(expandList(GetParam().text), GetParam().expanded); }

// A range may run downwards (PC15-13). Leading zeros keep their width (A08-11 gives A08, A09,
// A10), while CH9-10 grows from one digit to two without padding. Only the digits next to the dash
// count, so the 0 inside OUT0ALT_ stays put. A name without a dash comes back unchanged, whether
// or not it ends in a digit.
INSTANTIATE_TEST_SUITE_P(Ranges, ExpandListTest,
                         testing::Values(RangeCase{"PA0-3", {"PA0", "PA1", "PA2", "PA3"}},
                                         RangeCase{"PC15-13", {"PC15", "PC14", "PC13"}},
                                         RangeCase{"A08-11", {"A08", "A09", "A10", "A11"}},
                                         RangeCase{"CH9-10", {"CH9", "CH10"}},
                                         RangeCase{"OUT0ALT_0-2", {"OUT0ALT_0", "OUT0ALT_1", "OUT0ALT_2"}},
                                         RangeCase{"PD6,PA3-4,PE11", {"PD6", "PA3", "PA4", "PE11"}},
                                         RangeCase{"BCAP_N", {"BCAP_N"}}, RangeCase{"PF2", {"PF2"}}));

// Looks a pin up by its number, not its index, because the centre pad has number 0 but stands
// last. The reference points into p, so p must outlive it. A missing number throws, which fails
// the test instead of returning a wrong pin.
const PinDto &pin(const PackageDto &p, int number)
{
    for (const PinDto &candidate : p.pin())
        if (candidate.number() == number)
            return candidate;
    throw std::logic_error("no pin " + std::to_string(number));
}

// Fills the fields the outlines share; the centre pad and omitted balls stay at their defaults
// until a test sets them. For the Qfn and Lqfp kinds count is the pads on one side, so 2 gives 8
// pins; for Bga it is the balls along one edge of the grid.
PackageDef outline(PackageKind kind, double body, int count, double pitch, double length, double width)
{
    PackageDef p;
    p.name = "TEST";
    p.kind = kind;
    p.body = body;
    p.count = count;
    p.pitch = pitch;
    p.padLength = length;
    p.padWidth = width;
    return p;
}

TEST(CatalogueGeneratorOutline, PadsRunCounterClockwiseWithTheCentrePadLast)
{
    PackageDef qfn = outline(PackageKind::Qfn, 200, 2, 100, 30, 10);
    qfn.centre = 40;
    const PackageDto p = buildPackage(qfn);
    ASSERT_EQ(p.pin_size(), 9);
    EXPECT_EQ(p.pin(8).number(), 0);
    struct Expected
    {
        // x and y are the pad's top left corner, measured from the centre of the body with y
        // growing downwards. Two pads at pitch 100 have centres at -50 and 50, so a width of 10
        // puts their corners at -55 and 45. On the bottom side y is 100 - 30 = 70. The length and
        // width swap between w and h when the side turns.
        int number;
        double x, y, w, h;
        PinDto_PinLocationType side;
    };
    // Pads lie inside the body's edge; pin 1 is the top pin of the left side.
    for (const Expected &e : {Expected{1, -100, -55, 30, 10, PinDto_PinLocationType_LEFT},
                              Expected{2, -100, 45, 30, 10, PinDto_PinLocationType_LEFT},
                              Expected{3, -55, 70, 10, 30, PinDto_PinLocationType_BOTTOM},
                              Expected{4, 45, 70, 10, 30, PinDto_PinLocationType_BOTTOM},
                              Expected{5, 70, 45, 30, 10, PinDto_PinLocationType_RIGHT},
                              Expected{6, 70, -55, 30, 10, PinDto_PinLocationType_RIGHT},
                              Expected{7, 45, -100, 10, 30, PinDto_PinLocationType_TOP},
                              Expected{8, -55, -100, 10, 30, PinDto_PinLocationType_TOP},
                              Expected{0, -20, -20, 40, 40, PinDto_PinLocationType_LEFT}}) {
        const PinDto &got = pin(p, e.number);
        SCOPED_TRACE(e.number);
        EXPECT_EQ(got.name(), std::to_string(e.number));
        EXPECT_EQ(got.location().coord().x(), e.x);
        EXPECT_EQ(got.location().coord().y(), e.y);
        EXPECT_EQ(got.location().dimensions().x(), e.w);
        EXPECT_EQ(got.location().dimensions().y(), e.h);
        EXPECT_EQ(got.location_type(), e.side);
    }

    // Leads stand outside the body.
    qfn.kind = PackageKind::Lqfp;
    const PackageDto leaded = buildPackage(qfn);
    // centre is still 40 here, yet the leaded outline has only its 4 * 2 leads: the centre pad
    // belongs to the Qfn case.
    ASSERT_EQ(leaded.pin_size(), 8);
    // The left edge is at -100 and the lead is 30 long, so it starts at -130; on the bottom side
    // it starts at the edge itself, at 100.
    EXPECT_EQ(pin(leaded, 1).location().coord().x(), -130);
    EXPECT_EQ(pin(leaded, 3).location().coord().y(), 100);
}

TEST(CatalogueGeneratorOutline, BallsAreNumberedRowByRowWithoutRowI)
{
    PackageDef bga = outline(PackageKind::Bga, 1000, 9, 100, 40, 40);
    bga.omitted = {"A2"};
    const PackageDto p = buildPackage(bga);
    // The grid has 9 * 9 = 81 balls, less the omitted A2.
    ASSERT_EQ(p.pin_size(), 80);
    EXPECT_EQ(p.pin(0).name(), "A1");
    EXPECT_EQ(p.pin(1).name(), "A3");
    // Ball numbers start at 0 and skip omitted balls, so A3 directly follows A1, which has number
    // 0.
    EXPECT_EQ(p.pin(1).number(), 1);
    // Column 1 is centred at -400, four pitches left of the middle. A3 keeps its place in column 3
    // although A2 is gone, and half the ball size of 40 is taken off to reach the corner.
    EXPECT_EQ(p.pin(1).location().coord().x(), -400 + 200 - 20);
    // Nine rows end at J because the letters go from H straight to J.
    EXPECT_EQ(p.pin(79).name(), "J9");
    EXPECT_EQ(p.pin(79).number(), 79);
    EXPECT_EQ(p.pin(79).location().coord().y(), 400 - 20);
    for (const PinDto &ball : p.pin())
        EXPECT_EQ(ball.location_type(), PinDto_PinLocationType_BGA);
}

// A small description folder; each test replaces the files it needs.
class DescriptionFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Kind PORT supplies a clock and an enable register to its modules, kind OTHER neither. In
        // a signal, off means not enabled by default and req means always enabled.
        m_files["modules.txt"] = "kind PORT clock HFPER register HFPERCLKEN0\n"
                                 "kind OTHER\n"
                                 "module CMU kind OTHER enable no startup yes signals CLK0:D:off:PUSHPULL\n"
                                 "module USART0 kind PORT short US0 signals TX:D:PUSHPULL RX:D:INPUT\n"
                                 "module USB kind OTHER signals DP:A:req VBUS:S:req\n"
                                 "module DAC0 kind PORT signals OUT0:A\n";
        // Location 3 of USART0 is defined but not offered in series.txt, and PB0 is missing from
        // the pinout. @VBUS names a pin role in place of a port pin.
        m_files["functions.txt"] = "loc CMU 0 CLK0=PA0\n"
                                   "loc USART0 0 TX=PA1 RX=PA2\n"
                                   "loc USART0 2 TX=PB0\n"
                                   "loc USART0 3 TX=PA0 RX=PA1\n"
                                   "loc USB 0 DP=PA2 VBUS=@VBUS\n"
                                   "loc DAC0 0 OUT0=PA0\n";
        // The indented line continues the pinout, giving eight pins in all. Pin 6 is conditional:
        // with USB it is PD, of type power5v and with role VBUS; otherwise it is VSS.
        m_files["packages.txt"] = "lqfp LQFP8 body 200 side 2 pitch 100 lead 30 10\n"
                                  "pinout LQFP8 PA0-2 VDD_0 RESETn\n"
                                  "  USB?PD:power5v@VBUS|VSS PC4 PAD_DEC_0\n";
        // Variant usb takes over the modules of base and adds USB. The ~ marks DAC0 as bare: the
        // module is present, but without signals or locations.
        m_files["series.txt"] = "pintype usbData USB signals DP\n"
                                "variant XP base CMU USART0 ~DAC0\n"
                                "variant XP usb base USB\n"
                                "offer XP USART0 at 0 2\n"
                                "part XP 200 LQFP8 base 16\n"
                                "part XP 300 LQFP8 usb 32\n";
        m_files["files.txt"] = "file test.bin series XP packages LQFP8\n";
    }

    // Each call writes every file again, replacing earlier contents. The stream is a temporary, so
    // each file is flushed and closed before readDescription opens it.
    std::vector<CatalogueFile> build()
    {
        for (const auto &[name, text] : m_files)
            std::ofstream(m_dir.filePath(QString::fromStdString(name)).toStdString()) << text;
        return buildCatalogue(readDescription(m_dir.path().toStdString()));
    }

    // Only a DescriptionError becomes text; another exception type escapes and fails the test. A
    // build that succeeds gives "no error", which matches none of the expected messages.
    std::string buildError()
    {
        try {
            build();
        } catch (const DescriptionError &e) {
            return e.what();
        }
        return "no error";
    }

    QTemporaryDir m_dir;
    std::map<std::string, std::string> m_files;
};

const ModuleDto &module(const PartDto &part, const std::string &name)
{
    for (const ModuleDto &m : part.module())
        if (m.name() == name)
            return m;
    throw std::logic_error("no module " + name);
}

TEST_F(DescriptionFolder, BuildsPartsFromTheirVariantPinoutAndFunctionTable)
{
    const auto catalogue = build();
    ASSERT_EQ(catalogue.size(), 1u);
    const StorageDto &s = catalogue[0].storage;
    ASSERT_EQ(s.part_size(), 2);
    ASSERT_EQ(s.package_size(), 1);
    const PartDto &plain = s.part(0);
    const PartDto &usb = s.part(1);
    EXPECT_EQ(plain.name(), "UVK32XP200F16");
    EXPECT_EQ(usb.name(), "UVK32XP300F32");

    // Pins in number order; the conditional pin follows the part's modules.
    ASSERT_EQ(plain.pin_name_size(), 8);
    EXPECT_EQ(plain.pin_name(0).pin_number(), 1);
    EXPECT_EQ(plain.pin_name(5).pin_name(), "VSS");
    EXPECT_EQ(plain.pin_name(5).pin_type(), "VSS");
    EXPECT_EQ(usb.pin_name(5).pin_name(), "PD");
    EXPECT_EQ(usb.pin_name(5).pin_type(), "power5v");
    EXPECT_EQ(plain.pin_name(3).pin_type(), "VDD");
    EXPECT_EQ(plain.pin_name(4).pin_type(), "RESETn");
    EXPECT_EQ(plain.pin_name(7).pin_type(), "DECOUPLE");
    // A pin that carries a USB data signal is typed so only on parts with USB.
    EXPECT_EQ(plain.pin_name(2).pin_type(), "GPIO");
    EXPECT_EQ(usb.pin_name(2).pin_type(), "usbData");

    // Modules in description order; the bare DAC has neither signals nor locations.
    ASSERT_EQ(plain.module_size(), 3);
    EXPECT_EQ(plain.module(0).name(), "CMU");
    EXPECT_FALSE(plain.module(0).has_enable());
    EXPECT_TRUE(plain.module(0).enabled_at_startup());
    EXPECT_FALSE(plain.module(0).has_clock_enable_bit());
    const ModuleDto &dac = module(plain, "DAC0");
    EXPECT_EQ(dac.signal_size(), 0);
    EXPECT_EQ(dac.configuration_size(), 0);
    EXPECT_EQ(dac.clock_enable_bit().define_name(), "CMU_HFPERCLKEN0_DAC0");

    // USART0 is offered at 0 and 2 only; TX at 2 is on a pin the package does not bond out.
    const ModuleDto &usart = module(plain, "USART0");
    EXPECT_EQ(usart.short_name(), "US0");
    EXPECT_EQ(usart.clock_source(), "HFPER");
    EXPECT_EQ(usart.clock_enable_bit().register_path(), "CMU->HFPERCLKEN0");
    ASSERT_EQ(usart.configuration_size(), 2);
    // location_value is the location's number in the description, not its index: the second
    // configuration has value 2.
    EXPECT_EQ(usart.configuration(0).location_value(), 0);
    ASSERT_EQ(usart.configuration(0).connection_size(), 2);
    EXPECT_EQ(usart.configuration(0).connection(0).signal_name(), "TX");
    EXPECT_EQ(usart.configuration(0).connection(0).pin_number(), 2);
    EXPECT_EQ(usart.configuration(0).connection(1).pin_number(), 3);
    EXPECT_EQ(usart.configuration(1).location_value(), 2);
    ASSERT_EQ(usart.configuration(1).connection_size(), 1);
    // The connection to PB0 is kept, but without a pin number, so a location survives even if a
    // signal of it cannot be reached on this package.
    EXPECT_FALSE(usart.configuration(1).connection(0).has_pin_number());
    ASSERT_EQ(usart.signal_size(), 2);
    EXPECT_EQ(usart.signal(1).default_pin_config_state(), "INPUT");
    EXPECT_FALSE(module(plain, "CMU").signal(0).enabled_by_default());

    // A signal on a supply pin reaches it through the pin's role.
    const ModuleDto &usbModule = module(usb, "USB");
    ASSERT_EQ(usbModule.configuration(0).connection_size(), 2);
    // DP is on PA2, pin 3; VBUS resolves through the role on the conditional pin, pin 6.
    EXPECT_EQ(usbModule.configuration(0).connection(1).pin_number(), 6);
    EXPECT_TRUE(usbModule.signal(1).always_enabled());
}

TEST_F(DescriptionFolder, SameDescriptionGivesSameBytes)
{
    const std::string first = serialize(build()[0].storage);
    EXPECT_EQ(serialize(build()[0].storage), first);
}

TEST_F(DescriptionFolder, WithoutLeavesAModuleOutOfAPackage)
{
    m_files["series.txt"] += "without USB in LQFP8\n";
    const auto catalogue = build();
    // The usb variant has four modules, CMU, USART0, USB and DAC0; leaving out USB gives three.
    EXPECT_EQ(catalogue[0].storage.part(1).module_size(), 3);
    // The pinout's conditional pin then takes its other form.
    EXPECT_EQ(catalogue[0].storage.part(1).pin_name(5).pin_name(), "VSS");
}

// One change to a description file: text appended, or in place of the whole file.
struct Edit
{
    const char *file;
    const char *text;
    bool replace = false;
};

// A description with one fault and the error that points at it.
struct FaultCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    std::vector<Edit> edits;
    const char *error;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from DescriptionFolder.
class DescriptionFaults : public DescriptionFolder, public testing::WithParamInterface<FaultCase>
{};

TEST_P(DescriptionFaults, AreNamedInTheError)
{
    for (const Edit &edit : GetParam().edits)
        m_files[edit.file] = edit.replace ? std::string(edit.text) : m_files[edit.file] + edit.text;
    const std::string error = buildError();
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionFaults,
    testing::Values(
        // Errors name the file and line.
        FaultCase{"unknownSignal",
                  {{"functions.txt", "loc USART0 1 TX=PA3 CTS=PA4\n"}},
                  "functions.txt:7: module USART0 has no signal CTS"},
        FaultCase{"pinoutShorterThanThePackage",
                  {{"packages.txt",
                    "lqfp LQFP8 body 200 side 2 pitch 100 lead 30 10\n"
                    "pinout LQFP8 PA0-2 VDD_0 RESETn PC4 PAD_DEC_0\n",
                    true}},
                  "series.txt:5: pinout of LQFP8 ends at pin 7, the package at 8"},
        FaultCase{
            "twoSignalsOnOnePin", {{"functions.txt", "loc USART0 1 TX=PA3 RX=PA3\n"}}, "location 1 of USART0 repeats"},
        FaultCase{"partInAPackageItsFileDoesNotCarry",
                  {{"packages.txt", "lqfp LQFP4 body 200 side 1 pitch 100 lead 30 10\npinout LQFP4 PA0 PA1 PA2 VSS\n"},
                   {"series.txt", "part XP 400 LQFP4 base 8\n"}},
                  "test.bin does not carry package LQFP4"}),
    [](const testing::TestParamInfo<FaultCase> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
