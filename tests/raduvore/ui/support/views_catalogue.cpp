/*
 * Builds the test parts as DTOs and turns them into the global Storage once per process.
 * catalogue() adds the packages and then the parts its variant asks for, each made by
 * fullModuleSet, matrixModuleSet or the bare fixture. Modules refer to pins by package number,
 * which follows from a name's place in the pin list, so the order of those lists matters as much
 * as their content. The lookups at the end go through install() or a part obtained from it.
 */
#include "views_catalogue.h"

#include "catalogue_fixture.h"

#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/storage.h"

#include <gc/gc.h>

#include <algorithm>
#include <stdexcept>

using namespace catalogue_fixture;

namespace views_catalogue {

namespace {

// A name's place in the list plus one is its pin number: PA0 is 1, PB1 is 9 and PD0 is 16.
// fullModuleSet writes these numbers out, so a name inserted or moved here silently shifts its
// connections.
const std::vector<std::string> &pinNames()
{
    static const std::vector<std::string> names = {"PA0", "PA1", "PA2", "PA3", "VDD_0", "PAD_DEC_0", "RESETn", "PB0",
                                                   "PB1", "PB2", "PB3", "PC0", "PC1",   "PC2",       "PC3",    "PD0"};
    return names;
}

// Builds the module set shared by the full, six-module, square and ball grid parts. The package
// name changes only the drawing, since the pin numbers are the same for all of them.
chip_config::PartDto fullModuleSet(const std::string &name, const std::string &packageName, bool withI2c,
                                   bool withClocks = false)
{
    chip_config::PartDto dto = catalogue_fixture::part(name, packageName, pinNames());
    chip_config::ModuleDto cmu =
        catalogue_fixture::module("CMU", {signal("CLK0", 0, false)}, {location(0, {{"CLK0", 9}})});
    // The flags are set on the local DTO before it is copied into the part; a change made after
    // the copy would not reach the part.
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    *dto.add_module() = cmu;
    // The two booleans of signal() are on by default and always on, so SWCLK and SWDIO cannot be
    // switched off while SWO starts off.
    chip_config::ModuleDto dbg =
        catalogue_fixture::module("DBG",
                                  {signal("SWCLK", 0, true, true, "INPUT"), signal("SWDIO", 0, true, true, "PUSHPULL"),
                                   signal("SWO", 0, false, false, "PUSHPULL")},
                                  {location(0, {{"SWCLK", 10}, {"SWDIO", 11}, {"SWO", 15}})});
    dbg.set_enabled_at_startup(true);
    *dto.add_module() = dbg;
    *dto.add_module() = catalogue_fixture::module("DEC", {});
    if (withClocks) {
        *dto.add_module() = catalogue_fixture::module("HFXO", {});
        *dto.add_module() = catalogue_fixture::module("LFXO", {});
    }
    // SDA and SCL sit on pins 13 and 14 (PC1 and PC2), which USART0 uses for RX and CLK at
    // location 2, so the two modules compete there.
    if (withI2c)
        *dto.add_module() = catalogue_fixture::module("I2C0", {signal("SDA"), signal("SCL")},
                                                      {location(0, {{"SDA", 13}, {"SCL", 14}})});
    *dto.add_module() =
        catalogue_fixture::module("TIMER0", {signal("CC0"), signal("CC1")}, {location(0, {{"CC0", 1}, {"CC1", 4}})});
    // The -1 leaves CLK without a pin at location 1. RX at that location is pin 9 (PB1), the only
    // pin of CMU's CLK0.
    chip_config::ModuleDto usart = catalogue_fixture::module(
        "USART0", {signal("TX"), signal("RX"), signal("CLK", 0, false)},
        {location(0, {{"TX", 1}, {"RX", 2}, {"CLK", 3}}), location(1, {{"TX", 8}, {"RX", 9}, {"CLK", -1}}),
         location(2, {{"TX", 12}, {"RX", 13}, {"CLK", 14}})});
    usart.set_short_name("US0");
    *dto.add_module() = usart;
    *dto.add_module() = catalogue_fixture::module("WDOG", {});
    return dto;
}

const std::vector<std::string> &matrixPinNames()
{
    // The 56 names fill four sides of 14 pads. List order, text order (PA0, PA1, PA10) and index
    // order (PA0, PA1, PA2) all differ, so a test can tell which one a view uses.
    static const std::vector<std::string> names = {
        "PA10",      "PA2",  "VDD_0", "PA0",   "PA1",  "PA3",   "PA4",    "PA5",  "PA6",  "PA7",   "PA8",  "PA9",
        "PA11",      "PA12", "PA13",  "PA14",  "PA15", "VSS_0", "RESETn", "PB10", "PB2",  "VDD_1", "PB0",  "PB1",
        "PB3",       "PB4",  "PB5",   "PB6",   "PB7",  "PB8",   "PB9",    "PB11", "PB12", "PB13",  "PB14", "PB15",
        "PAD_DEC_0", "PD10", "PD2",   "VSS_1", "PD0",  "PD1",   "PD3",    "PD4",  "PD5",  "PD6",   "PD7",  "PD8",
        "PD9",       "PD11", "PD12",  "PD13",  "PD14", "PD15",  "VDD_2",  "VSS_2"};
    return names;
}

// The package pin number of a pin of the matrix part.
int matrixPin(const std::string &name)
{
    // PA10 is at index 0 and gives 1, PD0 is at index 40 and gives 41.
    const std::vector<std::string> &names = matrixPinNames();
    const auto found = std::find(names.begin(), names.end(), name);
    // Without this test a misspelt name would give 57, a pin the package does not have.
    if (found == names.end())
        throw std::logic_error("no matrix pin " + name);
    return int(found - names.begin()) + 1;
}

// Like location(), but takes pin names, so the matrix tables need no hand-counted numbers.
chip_config::PinConfigurationDto matrixLocation(int value,
                                                std::initializer_list<std::pair<std::string, std::string>> connections)
{
    chip_config::PinConfigurationDto dto = location(value, {});
    for (const auto &connection : connections) {
        chip_config::PinConnectionDto *added = dto.add_connection();
        added->set_signal_name(connection.first);
        // An empty pin name keeps the signal in the location with its pin number unset, as for CLK
        // of USART1 at location 2.
        if (!connection.second.empty())
            added->set_pin_number(matrixPin(connection.second));
    }
    return dto;
}

// Builds the matrix part with its modules in alphabetical order. Many locations overlap on purpose
// of the tables: PB11, for example, serves ADC0 at location 1, I2C0 at 2 and LETIMER0 at 1. Moving
// one connection can therefore add or remove a conflict with several other modules.
chip_config::PartDto matrixModuleSet()
{
    using L = chip_config::PinConfigurationDto;
    auto add = [](chip_config::PartDto &dto, const std::string &name, std::initializer_list<chip_config::SignalDto> s,
                  std::initializer_list<L> locations) -> chip_config::ModuleDto & {
        *dto.add_module() = catalogue_fixture::module(name, s, locations);
        // Returns the module stored in the part, not a copy, so flags set through the reference
        // take effect.
        return *dto.mutable_module(dto.module_size() - 1);
    };
    chip_config::PartDto dto = catalogue_fixture::part(matrixPart, "PADS56", matrixPinNames());
    // Both locations share CH0 and CH1 and differ only in the pin of OUT.
    add(dto, "ACMP0", {signal("CH0", 1), signal("CH1", 1), signal("OUT")},
        {matrixLocation(0, {{"CH0", "PD0"}, {"CH1", "PD1"}, {"OUT", "PD6"}}),
         matrixLocation(1, {{"CH0", "PD0"}, {"CH1", "PD1"}, {"OUT", "PD7"}})});
    add(dto, "ADC0", {signal("CH0", 1), signal("CH1", 1), signal("TRIG")},
        {matrixLocation(0, {{"CH0", "PD2"}, {"CH1", "PD3"}, {"TRIG", "PD4"}}),
         matrixLocation(1, {{"CH0", "PD2"}, {"CH1", "PD3"}, {"TRIG", "PB11"}})});
    // The reference is used up before the next add() call extends the module list.
    chip_config::ModuleDto &cmu = add(dto, "CMU", {signal("CLK0", 0, false), signal("CLK1", 0, false)},
                                      {matrixLocation(0, {{"CLK0", "PA1"}, {"CLK1", "PD10"}}),
                                       matrixLocation(1, {{"CLK0", "PB3"}, {"CLK1", "PB4"}})});
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    add(dto, "DBG",
        {signal("SWCLK", 0, true, true, "INPUT"), signal("SWDIO", 0, true, true, "PUSHPULL"),
         signal("SWO", 0, false, false, "PUSHPULL")},
        {matrixLocation(0, {{"SWCLK", "PB14"}, {"SWDIO", "PB15"}, {"SWO", "PB13"}}),
         matrixLocation(1, {{"SWCLK", "PB14"}, {"SWDIO", "PB15"}, {"SWO", "PD15"}})})
        .set_enabled_at_startup(true);
    // Locations 1 and 2 use the same pin pairs as LETIMER0 at 0 and 1.
    add(dto, "I2C0", {signal("SDA", 0, true, false, "WIREDANDPULLUP"), signal("SCL", 0, true, false, "WIREDAND")},
        {matrixLocation(0, {{"SDA", "PA0"}, {"SCL", "PA1"}}), matrixLocation(1, {{"SDA", "PD6"}, {"SCL", "PD7"}}),
         matrixLocation(2, {{"SDA", "PB11"}, {"SCL", "PB12"}}), matrixLocation(3, {{"SDA", "PD14"}, {"SCL", "PD15"}})});
    // With a single location LCD cannot move out of a conflict. PRS, also fixed, wants PD11 and
    // PD12, the pins of COM2 and COM3, so these two modules clash wherever the others are placed.
    add(dto, "LCD",
        {signal("SEG0"), signal("SEG1"), signal("SEG2"), signal("SEG3"), signal("SEG4"), signal("SEG5"), signal("SEG6"),
         signal("SEG7"), signal("SEG8"), signal("SEG9"), signal("SEG10"), signal("SEG11"), signal("COM0"),
         signal("COM1"), signal("COM2"), signal("COM3")},
        {matrixLocation(0, {{"SEG0", "PA3"},
                            {"SEG1", "PA4"},
                            {"SEG2", "PA5"},
                            {"SEG3", "PA6"},
                            {"SEG4", "PA7"},
                            {"SEG5", "PA8"},
                            {"SEG6", "PA9"},
                            {"SEG7", "PA11"},
                            {"SEG8", "PB5"},
                            {"SEG9", "PB6"},
                            {"SEG10", "PB7"},
                            {"SEG11", "PB8"},
                            {"COM0", "PD8"},
                            {"COM1", "PD9"},
                            {"COM2", "PD11"},
                            {"COM3", "PD12"}})});
    add(dto, "LETIMER0", {signal("OUT0"), signal("OUT1")},
        {matrixLocation(0, {{"OUT0", "PD6"}, {"OUT1", "PD7"}}), matrixLocation(1, {{"OUT0", "PB11"}, {"OUT1", "PB12"}}),
         matrixLocation(2, {{"OUT0", "PA12"}, {"OUT1", "PA13"}})});
    // Location 1 puts RX on PB14, where the always enabled SWCLK of DBG sits at both of its
    // locations.
    add(dto, "LEUART0", {signal("TX", 0, true, false, "PUSHPULL"), signal("RX", 0, true, false, "INPUTPULL")},
        {matrixLocation(0, {{"TX", "PD4"}, {"RX", "PD5"}}), matrixLocation(1, {{"TX", "PB13"}, {"RX", "PB14"}}),
         matrixLocation(2, {{"TX", "PA14"}, {"RX", "PA15"}})});
    add(dto, "PCNT0", {signal("S0IN"), signal("S1IN")},
        {matrixLocation(0, {{"S0IN", "PD13"}, {"S1IN", "PD14"}}),
         matrixLocation(1, {{"S0IN", "PA12"}, {"S1IN", "PA13"}}),
         matrixLocation(2, {{"S0IN", "PB0"}, {"S1IN", "PB1"}})});
    add(dto, "PRS", {signal("CH0"), signal("CH1")}, {matrixLocation(0, {{"CH0", "PD11"}, {"CH1", "PD12"}})});
    // Location 3 covers PB7 and PB8, the whole of TIMER10 at location 1.
    add(dto, "TIMER0", {signal("CC0"), signal("CC1"), signal("CC2")},
        {matrixLocation(0, {{"CC0", "PA0"}, {"CC1", "PA1"}, {"CC2", "PA2"}}),
         matrixLocation(1, {{"CC0", "PA10"}, {"CC1", "PA11"}, {"CC2", "PA12"}}),
         matrixLocation(2, {{"CC0", "PD1"}, {"CC1", "PD2"}, {"CC2", "PD3"}}),
         matrixLocation(3, {{"CC0", "PB6"}, {"CC1", "PB7"}, {"CC2", "PB8"}})});
    add(dto, "TIMER10", {signal("CC0"), signal("CC1")},
        {matrixLocation(0, {{"CC0", "PB0"}, {"CC1", "PB1"}}), matrixLocation(1, {{"CC0", "PB7"}, {"CC1", "PB8"}})});
    // At location 2 TX is on RESETn, pin 19, which is not one of the port pins.
    add(dto, "UART0", {signal("TX"), signal("RX")},
        {matrixLocation(0, {{"TX", "PA5"}, {"RX", "PA6"}}), matrixLocation(1, {{"TX", "PB9"}, {"RX", "PB10"}}),
         matrixLocation(2, {{"TX", "RESETn"}, {"RX", "PD9"}})});
    // TX returns to PA10 at location 2 while RX moves from PA2 to PA5, so the pin of TX alone does
    // not tell the location.
    add(dto, "USART1",
        {signal("TX", 0, true, false, "PUSHPULL"), signal("RX", 0, true, false, "INPUT"), signal("CLK", 0, false),
         signal("CS", 0, false)},
        {matrixLocation(0, {{"TX", "PA10"}, {"RX", "PA2"}, {"CLK", "PA3"}, {"CS", "PA4"}}),
         matrixLocation(1, {{"TX", "PB10"}, {"RX", "PB2"}, {"CLK", "PB3"}, {"CS", "PB4"}}),
         matrixLocation(2, {{"TX", "PA10"}, {"RX", "PA5"}, {"CLK", ""}, {"CS", "PA6"}})})
        .set_short_name("US1");
    return dto;
}

chip_config::StorageDto catalogue(Variant variant)
{
    chip_config::StorageDto storage;
    *storage.add_package() = sidePackage("PADS3060", 30, 60, 4);
    *storage.add_package() = sidePackage("PADS6030", 60, 30, 4);
    *storage.add_package() = sidePackage("PADS6060", 60, 60, 4);
    *storage.add_package() = ballGridPackage("BGA16", 4, 4, 300);
    *storage.add_package() = package("EMPTY0", 0);
    *storage.add_package() = sidePackage("PADS56", 30, 60, 14);
    // The code generator needs the oscillators.
    const bool clocks = variant != Variant::Views;
    *storage.add_part() = fullModuleSet(fullPart, "PADS3060", true, clocks);
    // Leaves after the first part, but all six packages are already in the storage.
    if (variant == Variant::OnePart)
        return storage;
    *storage.add_part() = fullModuleSet(sixPart, "PADS6030", false, clocks);
    *storage.add_part() = fullModuleSet(squarePart, "PADS6060", true, clocks);
    *storage.add_part() = fullModuleSet(bgaPart, "BGA16", true, clocks);
    *storage.add_part() = catalogue_fixture::part(emptyPart, "EMPTY0", {});
    *storage.add_part() = matrixModuleSet();
    // As text F128 sorts before F64, as a number after it, so this order shows whether a view
    // sorts by size.
    if (variant == Variant::WithNumberedParts) {
        *storage.add_part() = fullModuleSet(part128, "PADS3060", true, clocks);
        *storage.add_part() = fullModuleSet(part64, "PADS3060", true, clocks);
    }
    return storage;
}

} // namespace

chip_config::Storage *install(Variant variant)
{
    // The initializer of the static runs once, with the variant of the first call. A test that
    // needs another variant than Views must call install() with it before anything calls part().
    static chip_config::Storage *storage = [variant] {
        // The collector is started before the first model object is built.
        GC_INIT();
        auto *built = new chip_config::Storage(catalogue(variant));
        chip_config::Storage::setGlobal(built);
        return built;
    }();
    return storage;
}

// Calls install() without a variant, so as the first call it fixes the catalogue to Views.
chip_config::Part *part(const std::string &name) { return install()->getPart(name); }

chip_config::PartPin *pin(const chip_config::Part *part, const std::string &name)
{
    for (chip_config::PartPin *partPin : part->getPartPins()) {
        if (partPin->getName() == name)
            return partPin;
    }
    // A wrong pin name fails at once here, whereas part() and module() pass on whatever the model
    // returns for an unknown name.
    throw std::logic_error("no pin " + name);
}

chip_config::Module *module(const chip_config::Part *part, const std::string &name) { return part->getModule(name); }

} // namespace views_catalogue
