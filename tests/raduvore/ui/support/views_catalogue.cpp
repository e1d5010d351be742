#include "views_catalogue.h"

#include "catalogue_fixture.h"

#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/storage.h"

#include <gc/gc.h>

#include <stdexcept>

using namespace catalogue_fixture;

namespace views_catalogue {

namespace {

const std::vector<std::string> &pinNames()
{
    static const std::vector<std::string> names = {"PA0", "PA1", "PA2", "PA3", "VDD_0", "PAD_DEC_0", "RESETn", "PB0",
                                                   "PB1", "PB2", "PB3", "PC0", "PC1",   "PC2",       "PC3",    "PD0"};
    return names;
}

chip_config::PartDto fullModuleSet(const std::string &name, const std::string &packageName, bool withI2c,
                                   bool withClocks = false)
{
    chip_config::PartDto dto = catalogue_fixture::part(name, packageName, pinNames());
    chip_config::ModuleDto cmu =
        catalogue_fixture::module("CMU", {signal("CLK0", 0, false)}, {location(0, {{"CLK0", 9}})});
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    *dto.add_module() = cmu;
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
    if (withI2c)
        *dto.add_module() = catalogue_fixture::module("I2C0", {signal("SDA"), signal("SCL")},
                                                      {location(0, {{"SDA", 13}, {"SCL", 14}})});
    *dto.add_module() =
        catalogue_fixture::module("TIMER0", {signal("CC0"), signal("CC1")}, {location(0, {{"CC0", 1}, {"CC1", 4}})});
    chip_config::ModuleDto usart = catalogue_fixture::module(
        "USART0", {signal("TX"), signal("RX"), signal("CLK", 0, false)},
        {location(0, {{"TX", 1}, {"RX", 2}, {"CLK", 3}}), location(1, {{"TX", 8}, {"RX", 9}, {"CLK", -1}}),
         location(2, {{"TX", 12}, {"RX", 13}, {"CLK", 14}})});
    usart.set_short_name("US0");
    *dto.add_module() = usart;
    *dto.add_module() = catalogue_fixture::module("WDOG", {});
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
    // The code generator needs the oscillators.
    const bool clocks = variant != Variant::Views;
    *storage.add_part() = fullModuleSet(fullPart, "PADS3060", true, clocks);
    if (variant == Variant::OnePart)
        return storage;
    *storage.add_part() = fullModuleSet(sixPart, "PADS6030", false, clocks);
    *storage.add_part() = fullModuleSet(squarePart, "PADS6060", true, clocks);
    *storage.add_part() = fullModuleSet(bgaPart, "BGA16", true, clocks);
    *storage.add_part() = catalogue_fixture::part(emptyPart, "EMPTY0", {});
    if (variant == Variant::WithNumberedParts) {
        *storage.add_part() = fullModuleSet(part128, "PADS3060", true, clocks);
        *storage.add_part() = fullModuleSet(part64, "PADS3060", true, clocks);
    }
    return storage;
}

} // namespace

chip_config::Storage *install(Variant variant)
{
    static chip_config::Storage *storage = [variant] {
        GC_INIT();
        auto *built = new chip_config::Storage(catalogue(variant));
        chip_config::Storage::setGlobal(built);
        return built;
    }();
    return storage;
}

chip_config::Part *part(const std::string &name) { return install()->getPart(name); }

chip_config::PartPin *pin(const chip_config::Part *part, const std::string &name)
{
    for (chip_config::PartPin *partPin : part->getPartPins()) {
        if (partPin->getName() == name)
            return partPin;
    }
    throw std::logic_error("no pin " + name);
}

chip_config::Module *module(const chip_config::Part *part, const std::string &name) { return part->getModule(name); }

} // namespace views_catalogue
