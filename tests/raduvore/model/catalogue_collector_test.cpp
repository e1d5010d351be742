/*
 * Checks that a catalogue built in collected memory stays whole while the garbage collector runs.
 * The test builds a Storage under frequent collections, then collects and refills freed memory
 * several times, and at last compares the whole object tree with the message it came from. An
 * object that the collector could not see as reachable would by then probably hold foreign bytes.
 * The message stays unchanged throughout and so supplies the expected values.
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

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace chip_config;

namespace {

// Allocates short-lived collected objects so that freed catalogue memory would be reused.
void churn()
{
    // Every small size class, so that whatever size a lost object had, its memory is handed out again.
    for (size_t size = 16; size <= 512; size += 16) {
        // The 32 sizes from 16 to 512 add up to 8448 bytes, so 4000 rounds of each hand out about
        // 34 MB per call.
        for (int i = 0; i < 4000; ++i) {
            // No pointer is kept beyond the loop body, so these blocks are garbage at once. The
            // fill pattern replaces the old content, which would otherwise still look right
            // through a stale pointer.
            auto *garbage = static_cast<char *>(GC_MALLOC(size));
            std::fill(garbage, garbage + size, char(0x5a));
        }
    }
}

// Compares every object of the catalogue with the message it was built from.
void expectIntact(const Storage *storage, const StorageDto &dto)
{
    // The sizes are asserted before the loops because the elements are then reached by index. An
    // ASSERT leaves only this helper, at the first difference.
    ASSERT_EQ(storage->getPackages().size(), size_t(dto.package_size()));
    for (int k = 0; k < dto.package_size(); ++k) {
        const Package *package = storage->getPackages()[size_t(k)];
        const PackageDto &packageDto = dto.package(k);
        ASSERT_EQ(package->getName(), packageDto.name());
        ASSERT_EQ(package->getPins().size(), size_t(packageDto.pin_size()));
        for (int i = 0; i < packageDto.pin_size(); ++i) {
            const Pin *pin = package->getPins()[size_t(i)];
            // Back references are compared by address: an equal copy of the package would not do.
            ASSERT_EQ(pin->getPackage(), package);
            ASSERT_EQ(pin->getNumber(), packageDto.pin(i).number());
            ASSERT_EQ(pin->getName(), packageDto.pin(i).name());
            ASSERT_EQ(pin->getLocation()->coordX, packageDto.pin(i).location().coord().x());
            ASSERT_EQ(pin->getLocation()->dimensionY, packageDto.pin(i).location().dimensions().y());
        }
    }
    ASSERT_EQ(storage->getParts().size(), size_t(dto.part_size()));
    for (int k = 0; k < dto.part_size(); ++k) {
        const Part *part = storage->getParts()[size_t(k)];
        const PartDto &partDto = dto.part(k);
        ASSERT_EQ(part->getName(), partDto.name());
        ASSERT_EQ(part->getPackage()->getName(), partDto.package_name());
        ASSERT_EQ(part->getPartPins().size(), size_t(partDto.pin_name_size()));
        for (int i = 0; i < partDto.pin_name_size(); ++i) {
            const PartPin *pin = part->getPartPins()[size_t(i)];
            ASSERT_EQ(pin->getPart(), part);
            ASSERT_EQ(pin->getName(), partDto.pin_name(i).pin_name());
            ASSERT_EQ(pin->getType(), partDto.pin_name(i).pin_type());
            ASSERT_EQ(pin->getPin()->getNumber(), partDto.pin_name(i).pin_number());
        }
        // A part holds one module more than its message lists, so three listed modules give four.
        ASSERT_EQ(part->getModules().size(), size_t(partDto.module_size()) + 1);
        for (const ModuleDto &moduleDto : partDto.module()) {
            // Modules are fetched by name, so this loop does not depend on where the additional
            // module stands.
            const Module *module = part->getModule(moduleDto.name());
            ASSERT_EQ(module->getPart(), part);
            ASSERT_EQ(module->getClockSource(), moduleDto.clock_source());
            if (moduleDto.has_clock_enable_bit()) {
                ASSERT_NE(module->getClockEnableBit(), nullptr);
                ASSERT_EQ(module->getClockEnableBit()->getName(), moduleDto.clock_enable_bit().define_name());
                ASSERT_EQ(module->getClockEnableBit()->getRegister()->getName(),
                          moduleDto.clock_enable_bit().register_path());
                // The shift name is derived from the define name: CMU_HFPERCLKEN0_ACMP0 gives
                // _CMU_HFPERCLKEN0_ACMP0_SHIFT.
                ASSERT_EQ(module->getClockEnableBit()->getShift().getName(),
                          "_" + moduleDto.clock_enable_bit().define_name() + "_SHIFT");
            } else {
                ASSERT_EQ(module->getClockEnableBit(), nullptr);
            }
            ASSERT_EQ(module->getSignals().size(), size_t(moduleDto.signal_size()));
            for (int s = 0; s < moduleDto.signal_size(); ++s) {
                const Signal *signal = module->getSignals()[size_t(s)];
                ASSERT_EQ(signal->getModule(), module);
                ASSERT_EQ(signal->getName(), moduleDto.signal(s).name());
                ASSERT_EQ(int(signal->getType()), int(moduleDto.signal(s).type()));
                // States are shared objects, so the signal must point to the very one that the
                // lookup returns.
                ASSERT_EQ(signal->getDefaultPinConfigState(),
                          PinConfigState::getById(moduleDto.signal(s).default_pin_config_state()));
            }
            ASSERT_EQ(module->getPinConfigurations().size(), size_t(moduleDto.configuration_size()));
            for (int l = 0; l < moduleDto.configuration_size(); ++l) {
                const PinConfiguration *location = module->getPinConfigurations()[size_t(l)];
                const PinConfigurationDto &locationDto = moduleDto.configuration(l);
                ASSERT_EQ(location->getModule(), module);
                ASSERT_EQ(location->getLocationValue(), locationDto.location_value());
                ASSERT_EQ(location->getConnections().size(), size_t(locationDto.connection_size()));
                for (int c = 0; c < locationDto.connection_size(); ++c) {
                    const PinConnection *connection = location->getConnections()[size_t(c)];
                    ASSERT_EQ(connection->getSignal()->getName(), locationDto.connection(c).signal_name());
                    // A connection without a pin number is kept in the model, with a null part
                    // pin.
                    if (locationDto.connection(c).has_pin_number()) {
                        ASSERT_NE(connection->getPartPin(), nullptr);
                        ASSERT_EQ(connection->getPartPin()->getPin()->getNumber(),
                                  locationDto.connection(c).pin_number());
                    } else {
                        ASSERT_EQ(connection->getPartPin(), nullptr);
                    }
                }
            }
        }
        // Location 0 of GPIO must lead from each signal to the part pin of the same name.
        const Module *gpio = part->getModule("GPIO");
        for (const Signal *signal : gpio->getSignals())
            ASSERT_EQ(gpio->getPinConfiguration(0)->getPartPin(signal)->getName(), signal->getName());
    }
    // The states are a table outside the storage, in which the position equals the number: 20
    // entries, numbered 0 to 19.
    const auto &states = PinConfigState::getAll();
    ASSERT_EQ(states.size(), 20u);
    for (size_t i = 0; i < states.size(); ++i)
        ASSERT_EQ(states[i]->getNumber(), int(i));
}

TEST(CatalogueCollector, CatalogueSurvivesCollectionsDuringAndAfterItsBuild)
{
    // Setting GC_DONT_GC in the environment turns automatic collection off, and the count of
    // collections below would then prove nothing.
    const bool collecting = std::getenv("GC_DONT_GC") == nullptr;
    StorageDto dto = catalogue_fixture::generatedCatalogue("KP", 12, 7);
    *dto.add_part() = catalogue_fixture::samplePart();
    *dto.add_package() = catalogue_fixture::package("QFN32", 32, 1, true);

    // A small free-space divisor makes the collector run every few hundred kilobytes of allocation,
    // so many collections fall inside the build.
    GC_set_free_space_divisor(200);
    // A full collection first, so that the count starts after the garbage of the setup is gone.
    GC_gcollect();
    const GC_word collectionsBefore = GC_get_gc_no();
    Storage *storage = new Storage(dto);
    const GC_word collectionsDuring = GC_get_gc_no() - collectionsBefore;
    // The collector lets roughly the heap size divided by this number be allocated between two
    // runs, so 3 makes it run far less often than 200.
    GC_set_free_space_divisor(3);
    if (collecting) {
        EXPECT_GT(collectionsDuring, 3u);
    }

    // Drop the only other references the build left on the stack, then reuse freed memory.
    for (int round = 0; round < 3; ++round) {
        // The order matters: only memory already freed by a collection can be handed out again by
        // churn.
        GC_gcollect();
        churn();
    }
    GC_gcollect();
    expectIntact(storage, dto);
}

} // namespace
