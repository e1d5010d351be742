/*
 * Builds an in-memory part catalogue once per process, publishes it as the global Storage and
 * answers lookups in it. The first call of install() turns the data from catalogue() into a
 * Storage; the part and pin lookups go through install(), so a test may start with any of them.
 * The pointers they return belong to that one Storage, which is not deleted here, so tests can
 * compare parts and pins by address.
 */
#include "project_catalogue.h"

#include "catalogue_fixture.h"

#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/storage.h"

#include <gc/gc.h>

#include <stdexcept>

using namespace catalogue_fixture;

namespace project_catalogue {

namespace {

chip_config::StorageDto catalogue()
{
    chip_config::StorageDto storage = sampleCatalogue();
    // The sample part under the name of a built-in part that has all these modules, so that the
    // project fixtures also load in the program.
    chip_config::PartDto *dto = storage.mutable_part(0);
    dto->set_name(partName);
    *dto->add_module() = module("OPAMP0", {signal("OUT0", 1), signal("OUT0ALT_0", 1, false)},
                                {location(0, {{"OUT0", 27}, {"OUT0ALT_0", 28}})});
    *dto->add_module() = module(
        "OPAMP1",
        {signal("OUT1", 1), signal("OUT1ALT_0", 1, false), signal("OUT1ALT_1", 1, false), signal("OUT1ALT_2", 1, false),
         signal("OUT1ALT_3", 1, false)},
        {location(0, {{"OUT1", 9}, {"OUT1ALT_0", 10}, {"OUT1ALT_1", 11}, {"OUT1ALT_2", 13}, {"OUT1ALT_3", 15}})});
    *dto->add_module() = module("OPAMP2", {signal("OUT2_0", 1, false), signal("OUT2_1", 1, false)},
                                {location(0, {{"OUT2_0", 21}, {"OUT2_1", 22}})});
    *dto->add_module() = module("WDOG", {});
    *dto->add_module() = module("PCNT0", {signal("S0IN", 0, true, false, "INPUT")},
                                {location(2, {{"S0IN", 29}}), location(0, {{"S0IN", 30}})});
    return storage;
}

} // namespace

chip_config::Storage *install()
{
    // The initializer of a local static runs once, on the first call. GC_INIT() has to come before
    // anything is allocated from the collected heap, so it precedes the building of the Storage
    // and its model objects.
    static chip_config::Storage *storage = [] {
        GC_INIT();
        auto *built = new chip_config::Storage(catalogue());
        chip_config::Storage::setGlobal(built);
        return built;
    }();
    return storage;
}

chip_config::Part *part() { return install()->getPart(partName); }

chip_config::Part *otherPart() { return install()->getPart(otherPartName); }

chip_config::PartPin *pinNamed(const std::string &name)
{
    for (chip_config::PartPin *partPin : part()->getPartPins()) {
        if (partPin->getName() == name)
            return partPin;
    }
    throw std::logic_error("no pin " + name);
}

std::vector<std::string> names(const util::GcList<chip_config::Signal> &signals)
{
    std::vector<std::string> result;
    for (const chip_config::Signal *signal : signals)
        result.push_back(signal->getName());
    return result;
}

} // namespace project_catalogue
