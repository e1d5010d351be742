/*
 * Checks how the model classes turn catalogue messages into linked objects, and which errors stop
 * that. A test usually takes a message from the fixture functions, alters a field or two, builds a
 * Storage or a single Package, Part or Module from it, and then looks things up in the result.
 * Error texts are compared in full or by their start, so a change of wording breaks tests here.
 * The last test sends damaged bytes through parsing and building.
 */
#include "catalogue_fixture.h"

#include "raduvore/ccode/cbitfieldliteral.h"
#include "raduvore/ccode/cregister.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/pinconnection.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace chip_config;
namespace fx = catalogue_fixture;

namespace {

using catalogue_fixture::errorText;

// Goes through the common base HasName, so one function serves part pins, modules, signals and
// registers. The order is kept, which the comparisons rely on.
std::vector<std::string> namesOf(const std::vector<const util::HasName *> &objects)
{
    std::vector<std::string> names;
    for (const auto *o : objects)
        names.push_back(o->getName());
    return names;
}

// Copies the pointers to the base type first, as a list of derived pointers does not convert by
// itself. The inner call takes the overload above and so does not recurse.
template<class T>
std::vector<std::string> namesOf(const util::GcList<T> &objects)
{
    return namesOf(std::vector<const util::HasName *>(objects.begin(), objects.end()));
}

// ---- Packages and pins ----

TEST(Package, CopiesOutlineAndPins)
{
    auto *package = new Package(fx::package("QFN32", 32, 1, true));
    EXPECT_EQ(package->getName(), "QFN32");
    EXPECT_EQ(package->getDimensionX(), 6000);
    EXPECT_EQ(package->getDimensionY(), 6000);
    ASSERT_EQ(package->getPins().size(), 33u);
    const Pin *pad = package->getPins().back();
    EXPECT_EQ(pad->getNumber(), 0);
    EXPECT_EQ(pad->getPackage(), package);
    EXPECT_EQ(pad->getLocationType(), Pin::LEFT);
    EXPECT_EQ(pad->getLocation()->coordX, -2000);
    EXPECT_EQ(pad->getLocation()->coordY, -2000);
    EXPECT_EQ(pad->getLocation()->dimensionX, 4000);
    EXPECT_EQ(pad->getLocation()->dimensionY, 4000);
    // 32 pins make eight a side, so index 8 is pin 9, the first on the bottom side.
    EXPECT_EQ(package->getPins()[8]->getLocationType(), Pin::BOTTOM);
    EXPECT_EQ(package->getPins()[8]->getName(), "9");
}

TEST(Package, BgaWhenNameHoldsUpperCaseBga)
{
    // No pins are needed, as the name alone decides. XBGAY shows that the letters may stand
    // anywhere, bga112 that case counts.
    EXPECT_TRUE((new Package(fx::package("BGA112", 0)))->isBga());
    EXPECT_TRUE((new Package(fx::package("BGA48", 0)))->isBga());
    EXPECT_TRUE((new Package(fx::package("XBGAY", 0)))->isBga());
    EXPECT_FALSE((new Package(fx::package("LQFP64", 0)))->isBga());
    EXPECT_FALSE((new Package(fx::package("QFN32", 0)))->isBga());
    EXPECT_FALSE((new Package(fx::package("bga112", 0)))->isBga());
}

TEST(Package, GetPinFindsPadAndListsNumbersWhenMissing)
{
    auto *qfn = new Package(fx::package("QFN32", 32, 1, true));
    // The argument is a pin number, not an index: 0 finds the last pin and 17 the one at index 16.
    EXPECT_EQ(qfn->getPin(0), qfn->getPins().back());
    EXPECT_EQ(qfn->getPin(17)->getName(), "17");

    auto *small = new Package(fx::package("LQFP3", 3));
    // The text puts a separator after each number, the last one included, while an empty package
    // gives plain brackets.
    EXPECT_EQ(errorText([&] { small->getPin(9); }), "IllegalArgumentException: No pin numbered 9 in [1, 2, 3, ]");
    EXPECT_EQ(errorText([&] { small->getPin(0); }), "IllegalArgumentException: No pin numbered 0 in [1, 2, 3, ]");
    auto *none = new Package(fx::package("EMPTY", 0));
    EXPECT_EQ(errorText([&] { none->getPin(9); }), "IllegalArgumentException: No pin numbered 9 in []");
}

TEST(Package, RepeatedNumberGivesTheEarlierPin)
{
    PackageDto dto = fx::package("X", 2);
    // Now both pins have number 1. The first is still named 1, which tells the two apart, and
    // number 2 is no longer found.
    dto.mutable_pin(1)->set_number(1);
    dto.mutable_pin(1)->set_name("second");
    auto *package = new Package(dto);
    EXPECT_EQ(package->getPin(1)->getName(), "1");
    EXPECT_EQ(errorText([&] { package->getPin(2); }), "IllegalArgumentException: No pin numbered 2 in [1, 1, ]");
}

TEST(Pin, IdIsPackageAtNumber)
{
    PackageDto dto = fx::package("X", 1);
    dto.mutable_pin(0)->set_number(-3);
    auto *package = new Package(dto);
    EXPECT_EQ(package->getPins().front()->getId(), "X@-3");
    auto *lqfp = new Package(fx::package("LQFP64", 64));
    EXPECT_EQ(lqfp->getPin(12)->getId(), "LQFP64@12");
    // The package already holds a pin 7; a pin made directly is built all the same.
    auto *pin = new Pin(lqfp, 7, "seven", new Location(1, 2, 3, 4), Pin::BGA);
    EXPECT_EQ(pin->getId(), "LQFP64@7");
    EXPECT_EQ(pin->getName(), "seven");
    EXPECT_EQ(pin->getLocationType(), Pin::BGA);
}

// ---- Part pins ----

struct GpioCase
{
    const char *name;
    bool gpio;
    // Counted from 0 for the letter A, so PF12 has port 5 and PZ3 port 25. Port and index are
    // fillers where gpio is false.
    int port;
    int index;
};

// GoogleTest finds this function by its name and the namespace of the type. Without it, a failing
// case would be shown as raw bytes.
void PrintTo(const GpioCase &c, std::ostream *out) { *out << c.name; }

class GpioRecognition : public testing::TestWithParam<GpioCase>
{};

TEST_P(GpioRecognition, FromPinName)
{
    const GpioCase &c = GetParam();
    auto *package = new Package(fx::package("QFN32", 32, 1, true));
    auto *part = new Part(nullptr, package, fx::part("UVK32KP200F16", "QFN32", {}));
    PartPin *pin = nullptr;
    // The type is GPIO in all cases, so only the name can decide. Not throwing matters as much as
    // the result, since a name with a bad or huge number must simply count as no port pin.
    ASSERT_NO_THROW(pin = new PartPin(part, package->getPin(1), c.name, "GPIO"));
    EXPECT_EQ(pin->isGpio(), c.gpio);
    if (c.gpio) {
        EXPECT_EQ(pin->getPort(), c.port);
        EXPECT_EQ(pin->getPinIndex(), c.index);
    }
}

// The index must be a whole number from 0 to 15: PB15 passes, while PA16, PA-1 and PA1x do not,
// and PA99999999999 does not even fit an int. PAD_IO_B3 is read like PB3, and a plus sign is
// accepted. PD has no index and is no port pin.
INSTANTIATE_TEST_SUITE_P(
    Names, GpioRecognition,
    testing::Values(GpioCase{"PA0", true, 0, 0}, GpioCase{"PF12", true, 5, 12}, GpioCase{"PB15", true, 1, 15},
                    GpioCase{"PZ3", true, 25, 3}, GpioCase{"PAD_IO_B3", true, 1, 3}, GpioCase{"PA+3", true, 0, 3},
                    GpioCase{"PD", false, 0, 0}, GpioCase{"PAD_DEC_0", false, 0, 0}, GpioCase{"RESETn", false, 0, 0},
                    GpioCase{"VDD_0", false, 0, 0}, GpioCase{"VSS", false, 0, 0}, GpioCase{"Pa0", false, 0, 0},
                    GpioCase{"PA1x", false, 0, 0}, GpioCase{"PA 1", false, 0, 0}, GpioCase{"P", false, 0, 0},
                    GpioCase{"", false, 0, 0}, GpioCase{"PA", false, 0, 0}, GpioCase{"PA-1", false, 0, 0},
                    GpioCase{"PA16", false, 0, 0}, GpioCase{"PA40", false, 0, 0},
                    GpioCase{"PA99999999999", false, 0, 0}),
    [](const testing::TestParamInfo<GpioCase> &paramInfo) {
        // GoogleTest allows only letters, digits and underscores here, and the names must be
        // unique. "PA 1" and "PA-1" both turn into PA_1, so the index in front keeps them apart as
        // 13_PA_1 and 17_PA_1.
        std::string name = std::to_string(paramInfo.index) + "_";
        // The cast is needed because isalnum is undefined for negative values other than EOF,
        // which a plain char may hold.
        for (const char *c = paramInfo.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(PartPin, ShortTypeAbbreviatesTwoTypes)
{
    auto *package = new Package(fx::package("QFN32", 32, 1, true));
    auto *part = new Part(nullptr, package, fx::part("UVK32KP200F16", "QFN32", {}));
    const auto shortType = [&](const char *type) {
        return (new PartPin(part, package->getPin(1), "X", type))->getShortType();
    };
    EXPECT_EQ(shortType("DECOUPLE"), "DEC");
    EXPECT_EQ(shortType("RESETn"), "RSTn");
    EXPECT_EQ(shortType("GPIO"), "GPIO");
    // Case counts, and a type that is not matched exactly is returned as it is.
    EXPECT_EQ(shortType("decouple"), "decouple");
}

TEST(PartPin, PinMustBelongToThePartsPackage)
{
    auto *qfn = new Package(fx::package("QFN32", 32, 1, true));
    auto *lqfp = new Package(fx::package("LQFP64", 64));
    auto *part = new Part(nullptr, qfn, fx::part("UVK32KP200F16", "QFN32", {}));
    // Pin 5 exists in both packages, so the check has to compare the package and not the number.
    EXPECT_EQ(errorText([&] { new PartPin(part, lqfp->getPin(5), "PA0", "GPIO"); }),
              "IllegalArgumentException: The pin (LQFP64@5) has to belong to the package of the part (QFN32");
}

TEST(PartPin, OrderPutsGpioFirstByPortAndIndex)
{
    auto *package = new Package(fx::package("P5", 5));
    auto *part = new Part(nullptr, package, fx::part("UVK32KP200F16", "P5", {"PB10", "PA3", "RESETn", "PB2", "VDD_0"}));
    util::GcList<PartPin> pins = part->getPartPins();
    std::sort(pins.begin(), pins.end(), partPinLessThan);
    // PB2 comes before PB10 because indexes compare as numbers; as text the two would change
    // places.
    EXPECT_EQ(namesOf(pins), (std::vector<std::string>{"PA3", "PB2", "PB10", "RESETn", "VDD_0"}));
    // std::sort needs a strict order, so no pin may be less than itself. One port pin and one
    // other pin are tried.
    EXPECT_FALSE(partPinLessThan(pins[0], pins[0]));
    EXPECT_FALSE(partPinLessThan(pins[3], pins[3]));
}

// ---- Parts ----

class SampleCatalogue : public testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so a test may change its catalogue
    // without touching the others. m_part is looked up through m_storage, so m_storage must stay
    // declared first, as members are initialised in the order of their declaration.
    SampleCatalogue() : m_storage(new Storage(fx::sampleCatalogue())), m_part(m_storage->getPart("UVK32KP200F16")) {}

    Module *module(const std::string &name) const { return m_part->getModule(name); }

    Storage *m_storage;
    Part *m_part;
};

TEST_F(SampleCatalogue, PartPinsInMessageOrder)
{
    // Positions follow the message, so index 4 is pin 5 and the pad with number 0 comes last.
    const auto &pins = m_part->getPartPins();
    ASSERT_EQ(pins.size(), 33u);
    EXPECT_EQ(pins[4]->getName(), "PC0");
    EXPECT_EQ(pins[4]->getPin(), m_part->getPackage()->getPin(5));
    EXPECT_EQ(pins[4]->getPart(), m_part);
    EXPECT_EQ(pins[4]->getType(), "GPIO");
    EXPECT_TRUE(pins[4]->isGpio());
    EXPECT_EQ(pins[4]->getPort(), 2);
    EXPECT_EQ(pins[4]->getId(), "UVK32KP200F16@QFN32@5");
    EXPECT_EQ(pins.back()->getName(), "VSS");
    EXPECT_EQ(pins.back()->getPin()->getNumber(), 0);
    EXPECT_EQ(m_part->getPartPin(m_part->getPackage()->getPin(5)), pins[4]);
}

TEST_F(SampleCatalogue, ModulesSortedByNameWithGpio)
{
    // The message starts with USART1 and has no GPIO; the part sorts its modules and adds that
    // one. An index into the message is therefore no index into this list.
    EXPECT_EQ(namesOf(m_part->getModules()),
              (std::vector<std::string>{"ACMP0", "CMU", "DBG", "DMA", "GPIO", "I2C0", "LETIMER0", "TIMER0", "USART1"}));
    EXPECT_EQ(m_part->getModule("USART1")->getPart(), m_part);
    EXPECT_EQ(errorText([&] { m_part->getModule("usart1"); }), "IllegalArgumentException: No module by name usart1");
}

TEST(Part, RepeatedPackagePinGivesTheFirstPartPin)
{
    auto *package = new Package(fx::package("P3", 3));
    PartDto dto = fx::part("UVK32KP1F4", "P3", {"PA0", "PA1", "PA2"});
    // Entry PA2 now points at pin 1, which PA0 has already. The build accepts this and the first
    // entry wins. Pin 3 is left without a part pin, which shows only when it is asked for.
    dto.mutable_pin_name(2)->set_pin_number(1);
    auto *part = new Part(nullptr, package, dto);
    EXPECT_EQ(part->getPartPin(package->getPin(1))->getName(), "PA0");
    EXPECT_EQ(part->getPartPin(package->getPin(2))->getName(), "PA1");
    EXPECT_EQ(errorText([&] { part->getPartPin(package->getPin(3)); }),
              "IllegalArgumentException: No PartPin for Pin P3@3");
}

TEST_F(SampleCatalogue, PartPinOfForeignPinFails)
{
    auto *other = new Package(fx::package("LQFP64", 64));
    // The part has a pin 5 of its own, so the look-up must tell pins apart by more than their
    // number.
    EXPECT_EQ(errorText([&] { m_part->getPartPin(other->getPin(5)); }),
              "IllegalArgumentException: No PartPin for Pin LQFP64@5");
}

struct FamilyCase
{
    const char *name;
    // The letters after the prefix UVK32, up to the first digit: empty when none follow, UNKNOWN
    // when the prefix does not match exactly.
    const char *family;
};

void PrintTo(const FamilyCase &c, std::ostream *out) { *out << c.name; }

class PartFamily : public testing::TestWithParam<FamilyCase>
{};

TEST_P(PartFamily, FromName)
{
    auto *package = new Package(fx::package("P0", 0));
    auto *part = new Part(nullptr, package, fx::part(GetParam().name, "P0", {}));
    EXPECT_EQ(part->getFamily(), GetParam().family);
}

// UVK320 has the prefix but a digit right after it, so its family is empty; UVK3 stops short of
// the prefix.
INSTANTIATE_TEST_SUITE_P(Names, PartFamily,
                         testing::Values(FamilyCase{"UVK32KP200F16", "KP"}, FamilyCase{"UVK32BP230F1024", "BP"},
                                         FamilyCase{"UVK32", ""}, FamilyCase{"UVK32ABC", "ABC"},
                                         FamilyCase{"XUVK32KP200", "UNKNOWN"}, FamilyCase{"uvk32KP200", "UNKNOWN"},
                                         FamilyCase{"UVK3", "UNKNOWN"}, FamilyCase{"UVK320", ""}),
                         [](const testing::TestParamInfo<FamilyCase> &paramInfo) {
                             return std::to_string(paramInfo.index) + "_" + paramInfo.param.name;
                         });

// ---- Registry ----

TEST_F(SampleCatalogue, PartLookupIsExactAndFirstMatch)
{
    EXPECT_EQ(m_storage->getParts().size(), 2u);
    EXPECT_EQ(m_storage->findPart("UVK32KP890F128"), m_storage->getParts()[1]);
    // A missing part gives null from findPart, while getPart throws.
    EXPECT_EQ(m_storage->findPart("uvk32kp200f16"), nullptr);
    EXPECT_EQ(errorText([&] { m_storage->getPart("uvk32kp200f16"); }),
              "IllegalArgumentException: No part by name uvk32kp200f16");
    EXPECT_EQ(m_storage->getPackage("QFN32"), m_storage->getPackages().front());
    EXPECT_EQ(errorText([&] { m_storage->getPackage("QFN64"); }), "IllegalArgumentException: No package by name QFN64");
}

TEST_F(SampleCatalogue, OneRegisterPerPathSharedByAllParts)
{
    // The paths stand in the order of first use: HFPERCLKEN0, then the one of DMA, then the one of
    // LETIMER0. The second part repeats these paths and adds none.
    EXPECT_EQ(namesOf(m_storage->getCRegisters()),
              (std::vector<std::string>{"CMU->HFPERCLKEN0", "CMU->HFCORECLKEN0", "CMU->LFACLKEN0"}));
    Part *other = m_storage->getPart("UVK32KP890F128");
    CRegister *hfper = m_storage->findCRegister("CMU->HFPERCLKEN0");
    // Compares addresses, since equal text in separate objects would not be sharing.
    EXPECT_EQ(m_part->getModule("USART1")->getClockEnableBit()->getRegister(), hfper);
    EXPECT_EQ(m_part->getModule("TIMER0")->getClockEnableBit()->getRegister(), hfper);
    EXPECT_EQ(other->getModule("USART1")->getClockEnableBit()->getRegister(), hfper);
    EXPECT_EQ(m_storage->findCRegister("CMU->LFBCLKEN0"), nullptr);
}

TEST_F(SampleCatalogue, RegisterPathIsRegisteredOnce)
{
    CRegister *first = m_storage->findCRegister("CMU->HFPERCLKEN0");
    // A second object for a known path is refused, and neither the look-up nor the count may
    // change afterwards.
    EXPECT_EQ(errorText([&] { m_storage->registerCRegister(new CRegister("CMU->HFPERCLKEN0")); }),
              "IllegalArgumentException: We have already registered a CRegister with path CMU->HFPERCLKEN0");
    EXPECT_EQ(m_storage->findCRegister("CMU->HFPERCLKEN0"), first);
    EXPECT_EQ(m_storage->getCRegisters().size(), 3u);
    auto *fresh = new CRegister("CMU->LFBCLKEN0");
    m_storage->registerCRegister(fresh);
    EXPECT_EQ(m_storage->findCRegister("CMU->LFBCLKEN0"), fresh);
}

TEST(Storage, PartWithUnknownPackageFails)
{
    StorageDto dto = fx::sampleCatalogue();
    // Only the second part is changed, so this also shows that one bad part fails the whole
    // catalogue.
    dto.mutable_part(1)->set_package_name("QFN64");
    EXPECT_EQ(errorText([&] { new Storage(dto); }), "IllegalArgumentException: No package by name QFN64");
}

TEST(Storage, PinNumberOutsidePackageFails)
{
    StorageDto dto = fx::sampleCatalogue();
    dto.mutable_part(0)->mutable_pin_name(3)->set_pin_number(40);
    const std::string message = errorText([&] { new Storage(dto); });
    // rfind with position 0 tests that the message starts with the text, which saves writing out
    // all 33 numbers.
    EXPECT_EQ(message.rfind("IllegalArgumentException: No pin numbered 40 in [1, 2, 3, ", 0), 0u) << message;
}

TEST(Storage, EmptyCatalogue)
{
    // An empty message is valid and gives empty lists, so the look-up must cope with having
    // nothing to search.
    auto *storage = new Storage(StorageDto());
    EXPECT_TRUE(storage->getParts().empty());
    EXPECT_TRUE(storage->getPackages().empty());
    EXPECT_TRUE(storage->getCRegisters().empty());
    EXPECT_EQ(storage->findPart("UVK32KP200F16"), nullptr);
}

// ---- Modules, signals and locations ----

TEST_F(SampleCatalogue, ModuleFlagsAndClock)
{
    Module *usart = module("USART1");
    // Set in the message; I2C0 below has no short name there and falls back to its name.
    EXPECT_EQ(usart->getShortName(), "US1");
    EXPECT_EQ(usart->getType(), "USART");
    EXPECT_TRUE(usart->hasEnable());
    EXPECT_FALSE(usart->isEnabledAtStartup());
    EXPECT_EQ(usart->getClockSource(), "HFPER");
    EXPECT_FALSE(usart->isLowEnergy());
    EXPECT_FALSE(usart->isDebug());
    EXPECT_EQ(usart->getId(), "UVK32KP200F16@USART1");
    const CBitFieldLiteral *bit = usart->getClockEnableBit();
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->getName(), "CMU_HFPERCLKEN0_USART1");
    // The names of shift and mask derive from the define name: an underscore in front and _SHIFT
    // or _MASK behind.
    EXPECT_EQ(bit->getShift().getName(), "_CMU_HFPERCLKEN0_USART1_SHIFT");
    EXPECT_EQ(bit->getMask().getName(), "_CMU_HFPERCLKEN0_USART1_MASK");
    EXPECT_TRUE(bit->isSingleBit());

    Module *cmu = module("CMU");
    EXPECT_FALSE(cmu->hasEnable());
    EXPECT_TRUE(cmu->isEnabledAtStartup());
    // A module without clock data gives an empty source and a null bit, so callers have to test
    // the bit before using it.
    EXPECT_EQ(cmu->getClockSource(), "");
    EXPECT_EQ(cmu->getClockEnableBit(), nullptr);
    EXPECT_TRUE(module("DBG")->isDebug());
    EXPECT_TRUE(module("LETIMER0")->isLowEnergy());
    EXPECT_EQ(module("I2C0")->getShortName(), "I2C0");
    EXPECT_EQ(module("I2C0")->getType(), "I2C");
    EXPECT_EQ(module("CMU")->getType(), "CMU");
}

TEST(Module, TypeDropsOneTrailingDigit)
{
    // X12 loses only the 2. A single digit leaves an empty type, and an empty name has no last
    // character to look at.
    const auto type = [](const char *name) { return (new Module(nullptr, name))->getType(); };
    EXPECT_EQ(type("USART1"), "USART");
    EXPECT_EQ(type("ACMP0"), "ACMP");
    EXPECT_EQ(type("LCD"), "LCD");
    EXPECT_EQ(type("DBG"), "DBG");
    EXPECT_EQ(type("X12"), "X1");
    EXPECT_EQ(type("7"), "");
    EXPECT_EQ(type(""), "");
}

TEST(Module, LowEnergyOnlyForExactLfaOrLfb)
{
    auto *package = new Package(fx::package("P0", 0));
    auto *storage = new Storage(StorageDto());
    auto *part = new Part(storage, package, fx::part("UVK32KP200F16", "P0", {}));
    // Sets a clock source without an enable bit, which shows that the source text is enough to
    // decide.
    const auto lowEnergy = [&](const char *source) {
        ModuleDto dto = fx::module("M", {});
        dto.set_clock_source(source);
        return (new Module(storage, part, dto))->isLowEnergy();
    };
    EXPECT_TRUE(lowEnergy("LFA"));
    EXPECT_TRUE(lowEnergy("LFB"));
    EXPECT_FALSE(lowEnergy("lfa"));
    EXPECT_FALSE(lowEnergy(""));
    EXPECT_FALSE(lowEnergy("HFPER"));
}

TEST(Module, PlainModuleDefaults)
{
    // This constructor takes no message: the module can be enabled but has no signals, locations
    // or clock data, and the short name is the name.
    auto *m = new Module(nullptr, "EXTRA1");
    EXPECT_EQ(m->getShortName(), "EXTRA1");
    EXPECT_TRUE(m->hasEnable());
    EXPECT_FALSE(m->isEnabledAtStartup());
    EXPECT_EQ(m->getClockSource(), "");
    EXPECT_TRUE(m->getSignals().empty());
    EXPECT_TRUE(m->getPinConfigurations().empty());
    EXPECT_EQ(m->getClockEnableBit(), nullptr);
    auto *s = new Signal(m, "X", Signal::ANALOG);
    EXPECT_EQ(s->getType(), Signal::ANALOG);
    EXPECT_FALSE(s->isEnabledByDefault());
    EXPECT_FALSE(s->isAlwaysEnabled());
    EXPECT_EQ(s->getDefaultPinConfigState(), PinConfigState::getDefault());
}

TEST_F(SampleCatalogue, SignalsAndFullNames)
{
    Module *usart = module("USART1");
    EXPECT_EQ(namesOf(usart->getSignals()), (std::vector<std::string>{"TX", "RX", "CLK", "CS"}));
    Signal *tx = usart->getSignal("TX");
    EXPECT_EQ(tx->getModule(), usart);
    EXPECT_EQ(tx->getFullName(), "US1_TX");
    EXPECT_EQ(tx->getType(), Signal::DIGITAL);
    EXPECT_TRUE(tx->isEnabledByDefault());
    EXPECT_FALSE(tx->isAlwaysEnabled());
    EXPECT_EQ(tx->getDefaultPinConfigState(), PinConfigState::getById("PUSHPULL"));
    // CLK has no state in the message, so it gets the general default.
    EXPECT_EQ(usart->getSignal("CLK")->getDefaultPinConfigState(), PinConfigState::getDefault());
    EXPECT_TRUE(module("DBG")->getSignal("SWCLK")->isAlwaysEnabled());
    EXPECT_EQ(module("I2C0")->getSignal("SDA")->getFullName(), "I2C0_SDA");
    EXPECT_EQ(module("ACMP0")->getSignal("CH0")->getType(), Signal::ANALOG);
    EXPECT_EQ(errorText([&] { usart->getSignal("tx"); }),
              "IllegalArgumentException: No signal by name tx in module USART1 part UVK32KP200F16");
}

TEST_F(SampleCatalogue, LocationsResolveSignalsToPins)
{
    Module *usart = module("USART1");
    ASSERT_EQ(usart->getPinConfigurations().size(), 2u);
    // The argument is the location value, not the position: value 2 below belongs to the second
    // entry. TX names pin 5 here, which resolves to PC0.
    PinConfiguration *location0 = usart->getPinConfiguration(0);
    EXPECT_EQ(location0->getModule(), usart);
    EXPECT_EQ(location0->getLocationValue(), 0);
    EXPECT_EQ(location0->getPartPin(usart->getSignal("TX"))->getName(), "PC0");
    EXPECT_EQ(location0->getConnections().front()->toString(), "TX@PC0");

    PinConfiguration *location2 = usart->getPinConfiguration(2);
    // Listed without a pin, and not listed at all: both have no pin here.
    EXPECT_EQ(location2->getPartPin(usart->getSignal("CLK")), nullptr);
    EXPECT_EQ(location2->getPartPin(usart->getSignal("CS")), nullptr);
    EXPECT_EQ(location2->getConnections().back()->toString(), "CLK@NC");
    EXPECT_EQ(location2->getConnections().back()->getPartPin(), nullptr);
}

TEST_F(SampleCatalogue, LocationLookupErrors)
{
    // Values 0 and 2 exist, so 1 fails although the module has two locations. A module with no
    // locations at all fails with another exception type.
    EXPECT_EQ(errorText([&] { module("USART1")->getPinConfiguration(1); }),
              "IllegalArgumentException: No PinConfiguration with location value 1 for module USART1");
    EXPECT_EQ(errorText([&] { module("USART1")->getPinConfiguration(-2); }),
              "IllegalArgumentException: No PinConfiguration with location value -2 for module USART1");
    EXPECT_EQ(errorText([&] { module("DMA")->getPinConfiguration(0); }),
              "IllegalStateException: There are no pin configurations for module DMA");
}

TEST_F(SampleCatalogue, SignalOfAnotherModuleListsTheConnections)
{
    Signal *tx = module("USART1")->getSignal("TX");
    // A signal of the same module without a pin gives null, but a signal of another module is an
    // error. The list has no separator at its end, unlike the one of pin numbers, and is empty for
    // location 1, which has no connections.
    EXPECT_EQ(errorText([&] { module("I2C0")->getPinConfiguration(0)->getPartPin(tx); }),
              "IllegalArgumentException: Signal TX is not part of this module I2C0, available signals are: SDA@PA0, "
              "SCL@PA1");
    EXPECT_EQ(errorText([&] { module("I2C0")->getPinConfiguration(1)->getPartPin(tx); }),
              "IllegalArgumentException: Signal TX is not part of this module I2C0, available signals are: ");
}

TEST_F(SampleCatalogue, GpioModuleOffersEveryPortPinInOrder)
{
    Module *gpio = module("GPIO");
    EXPECT_EQ(gpio->getShortName(), "GPIO");
    EXPECT_EQ(gpio->getClockEnableBit(), nullptr);
    // 25 of the 33 part pins qualify; the supply, reset, decoupling and PD pins do not. The order
    // is by port and index, so PB2 precedes PB7 although its pin number, 30, is much higher.
    EXPECT_EQ(namesOf(gpio->getSignals()),
              (std::vector<std::string>{"PA0",  "PA1",  "PA2",  "PA8",  "PA9", "PA10", "PB2",  "PB7",  "PB8",
                                        "PB10", "PB11", "PB13", "PB14", "PC0", "PC1",  "PC13", "PC14", "PC15",
                                        "PD6",  "PD7",  "PE12", "PE13", "PF0", "PF1",  "PF2"}));
    ASSERT_EQ(gpio->getPinConfigurations().size(), 1u);
    // The one location has value 0 and joins each signal to the pin of the same name.
    PinConfiguration *location = gpio->getPinConfiguration(0);
    for (Signal *signal : gpio->getSignals()) {
        EXPECT_EQ(signal->getType(), Signal::DIGITAL);
        EXPECT_FALSE(signal->isEnabledByDefault());
        EXPECT_EQ(signal->getDefaultPinConfigState(), PinConfigState::getDefault());
        ASSERT_NE(location->getPartPin(signal), nullptr);
        EXPECT_EQ(location->getPartPin(signal)->getName(), signal->getName());
    }
    EXPECT_EQ(gpio->getSignal("PA0")->getFullName(), "GPIO_PA0");
    EXPECT_EQ(gpio->getId(), "UVK32KP200F16@GPIO");
}

TEST(Module, PartWithoutPortPinsHasEmptyGpioModule)
{
    auto *package = new Package(fx::package("P2", 2));
    auto *part = new Part(new Storage(StorageDto()), package, fx::part("UVK32KP1F4", "P2", {"VDD_0", "VSS"}));
    Module *gpio = part->getModule("GPIO");
    EXPECT_TRUE(gpio->getSignals().empty());
    // The module and its location 0 exist even with nothing to offer, so callers need not treat
    // such parts as a special case.
    ASSERT_EQ(gpio->getPinConfigurations().size(), 1u);
    EXPECT_EQ(gpio->getPinConfigurations().front()->getLocationValue(), 0);
    EXPECT_TRUE(gpio->getPinConfigurations().front()->getConnections().empty());
}

TEST(Module, CatalogueErrorsStopTheBuild)
{
    StorageDto unknownSignal = fx::sampleCatalogue();
    // Module 0 of the message is USART1, and its first connection is TX. Each case starts from a
    // fresh catalogue, because the first error ends the build and would hide the others.
    unknownSignal.mutable_part(0)->mutable_module(0)->mutable_configuration(0)->mutable_connection(0)->set_signal_name(
        "XX");
    EXPECT_EQ(errorText([&] { new Storage(unknownSignal); }),
              "IllegalArgumentException: No signal by name XX in module USART1 part UVK32KP200F16");

    StorageDto unknownPin = fx::sampleCatalogue();
    unknownPin.mutable_part(0)->mutable_module(1)->mutable_configuration(0)->mutable_connection(0)->set_pin_number(99);
    const std::string message = errorText([&] { new Storage(unknownPin); });
    EXPECT_EQ(message.rfind("IllegalArgumentException: No pin numbered 99 in [1, 2, ", 0), 0u) << message;
    EXPECT_NE(message.find("31, 32, 0, ]"), std::string::npos) << message;

    StorageDto unknownState = fx::sampleCatalogue();
    unknownState.mutable_part(0)->mutable_module(0)->mutable_signal(0)->set_default_pin_config_state("pushpull");
    EXPECT_EQ(errorText([&] { new Storage(unknownState); }),
              "IllegalArgumentException: No PinConfigState with id pushpull");
}

TEST(Module, BitPositionChangesNothing)
{
    StorageDto dto = fx::sampleCatalogue();
    // The position is in the message, but the model does not take it over: the shift keeps its
    // symbolic name and has no number.
    dto.mutable_part(0)->mutable_module(0)->mutable_clock_enable_bit()->set_bit_position(7);
    auto *storage = new Storage(dto);
    const CBitFieldLiteral *bit = storage->getPart("UVK32KP200F16")->getModule("USART1")->getClockEnableBit();
    EXPECT_EQ(bit->getName(), "CMU_HFPERCLKEN0_USART1");
    EXPECT_EQ(bit->getShift().getName(), "_CMU_HFPERCLKEN0_USART1_SHIFT");
    EXPECT_FALSE(bit->getShift().hasNumericValue());
}

TEST(Module, ConnectionToPinWithoutPartPinFails)
{
    StorageDto dto = fx::sampleCatalogue();
    // The part drops its last pin entry (the pad), which a connection then names.
    dto.mutable_part(0)->mutable_pin_name()->RemoveLast();
    // QFN32 itself still has pin 0, so finding the package pin succeeds and the step from there to
    // the part pin fails.
    dto.mutable_part(0)->mutable_module(1)->mutable_configuration(0)->mutable_connection(0)->set_pin_number(0);
    EXPECT_EQ(errorText([&] { new Storage(dto); }), "IllegalArgumentException: No PartPin for Pin QFN32@0");
}

TEST(Module, ConnectionConstructorsMatch)
{
    auto *storage = new Storage(fx::sampleCatalogue());
    Module *usart = storage->getPart("UVK32KP200F16")->getModule("USART1");
    // Builds connections and locations straight from messages, outside the build of a module.
    // Signal names and pin numbers resolve through the module passed in and its part.
    PinConnectionDto dto;
    dto.set_signal_name("RX");
    dto.set_pin_number(6);
    auto *connection = new PinConnection(usart, dto);
    EXPECT_EQ(connection->getSignal(), usart->getSignal("RX"));
    EXPECT_EQ(connection->toString(), "RX@PC1");
    dto.clear_pin_number();
    EXPECT_EQ((new PinConnection(usart, dto))->toString(), "RX@NC");

    PinConfigurationDto locationDto = fx::location(5, {{"TX", 9}, {"CS", -1}});
    auto *location = new PinConfiguration(usart, locationDto);
    EXPECT_EQ(location->getLocationValue(), 5);
    ASSERT_EQ(location->getConnections().size(), 2u);
    EXPECT_EQ(location->getConnections()[0]->toString(), "TX@PA8");
    EXPECT_EQ(location->getConnections()[1]->toString(), "CS@NC");
}

TEST(Module, FirstSignalOfARepeatedNameWins)
{
    StorageDto dto = fx::sampleCatalogue();
    ModuleDto *usart = dto.mutable_part(0)->mutable_module(0);
    *usart->add_signal() = fx::signal("TX", 1);
    auto *storage = new Storage(dto);
    Module *module = storage->getPart("UVK32KP200F16")->getModule("USART1");
    // The second TX lands at index 4. Look-ups by name and the connections must both settle on the
    // first.
    ASSERT_EQ(module->getSignals().size(), 5u);
    EXPECT_EQ(module->getSignal("TX"), module->getSignals().front());
    EXPECT_EQ(module->getPinConfiguration(0)->getConnections().front()->getSignal(), module->getSignals().front());
}

TEST(Module, DefaultForSignalsTakesTheHighestState)
{
    auto *m = new Module(nullptr, "M");
    SignalDto input = fx::signal("A", 0, true, false, "INPUT");
    SignalDto pushPull = fx::signal("B", 0, true, false, "PUSHPULL");
    auto *a = new Signal(m, input);
    auto *b = new Signal(m, pushPull);
    auto *none = new Signal(m, fx::signal("C"));
    EXPECT_EQ(none->getDefaultPinConfigState(), PinConfigState::getDefault());
    EXPECT_EQ(PinConfigState::getDefaultForSignals({}), PinConfigState::getDefault());
    // The state with the highest number wins whatever the order of the signals: PUSHPULL has 8 and
    // INPUT has 2. A signal without a state counts with the default, which does not outrank INPUT.
    EXPECT_EQ(PinConfigState::getDefaultForSignals({a, b})->getNumber(), 8);
    EXPECT_EQ(PinConfigState::getDefaultForSignals({b, a})->getNumber(), 8);
    EXPECT_EQ(PinConfigState::getDefaultForSignals({none, a})->getNumber(), 2);
}

} // namespace

namespace {

// Damaged catalogue bytes either fail to parse or build a catalogue, or fail with a util error;
// nothing else may escape and nothing may crash.
TEST(Storage, DamagedCatalogueBytesFailCleanly)
{
    std::string original;
    ASSERT_TRUE(fx::sampleCatalogue().SerializeToString(&original));
    // A fixed seed repeats the same damage in each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    int built = 0;
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = original;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = char(random()); break;
            case 1: bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); break;
            // erase stops at the end of the string, so a length that reaches past it needs no
            // check.
            default: bytes.erase(at, 1 + random() % 8); break;
            }
            // The next edit takes a remainder by the size, which must not be 0.
            if (bytes.empty())
                bytes = original;
        }
        StorageDto dto;
        // Bytes that do not parse count for neither side, as they never reach the builder.
        if (!dto.ParseFromString(bytes))
            continue;
        // Only util exceptions are caught, so one of another type would leave the loop and fail
        // the test.
        try {
            Storage storage(dto);
            ++built;
        } catch (const util::BaseException &) {
            ++refused;
        }
    }
    // Both outcomes occur, so the damage reaches the builder.
    EXPECT_GT(built, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
