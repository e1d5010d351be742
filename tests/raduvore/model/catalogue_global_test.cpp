/*
 * Tests what goes through the one catalogue installed for the whole process: turning ids back into
 * part pins, modules and package pins. The tests reach it through global(), which installs the
 * sample catalogue on first use, so they can run alone or in any order. The installation is not
 * undone, so the tests share these objects and must not change them.
 */
#include "catalogue_fixture.h"

#include "raduvore/model/module.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

using namespace chip_config;

namespace {

using catalogue_fixture::errorText;

// The process-wide catalogue is set once: the first test that needs it installs it. The unset
// state is tested in an executable of its own.
Storage *installed = nullptr;

Storage *global()
{
    // Keeps later calls from installing again, which setGlobal refuses with an exception.
    if (!installed) {
        chip_config::StorageDto dto = catalogue_fixture::sampleCatalogue();
        // A package no part uses.
        *dto.add_package() = catalogue_fixture::package("LQFP64", 64);
        installed = new Storage(dto);
        Storage::setGlobal(installed);
    }
    return installed;
}

TEST(GlobalStorage, SecondInstallIsRefusedAndFirstStays)
{
    Storage *first = global();
    EXPECT_EQ(errorText([] { Storage::setGlobal(new Storage(chip_config::StorageDto())); }),
              "IllegalStateException: Global Storage has already been set");
    EXPECT_EQ(Storage::getGlobal(), first);
}

TEST(GlobalStorage, PartPinIdsBothWays)
{
    Part *part = global()->getPart("UVK32KP200F16");
    // Index 4 is pin number 5, since the part pins are in message order from 1.
    PartPin *pc0 = part->getPartPins()[4];
    ASSERT_EQ(pc0->getName(), "PC0");
    EXPECT_EQ(pc0->getId(), "UVK32KP200F16@QFN32@5");
    EXPECT_EQ(PartPin::fromId("UVK32KP200F16@QFN32@5"), pc0);
    // Both parts use QFN32, so the ids of matching pins differ only in the part name.
    for (Part *p : global()->getParts()) {
        for (PartPin *pin : p->getPartPins())
            EXPECT_EQ(PartPin::fromId(pin->getId()), pin) << pin->getId();
    }
    EXPECT_EQ(Pin::fromId("QFN32@0"), part->getPackage()->getPin(0));
}

TEST(GlobalStorage, ModuleIdsBothWays)
{
    for (Part *part : global()->getParts()) {
        for (Module *module : part->getModules())
            EXPECT_EQ(Module::fromId(module->getId()), module) << module->getId();
    }
    // GPIO is not in the message; the part adds this module itself.
    EXPECT_EQ(Module::fromId("UVK32KP890F128@GPIO")->getPart()->getName(), "UVK32KP890F128");
}

TEST(GlobalStorage, BadIdsFail)
{
    global();
    // LQFP64 and its pin 5 exist, so the failure comes from the part having no such pin. QFN64
    // fails earlier, at the package.
    EXPECT_EQ(errorText([] { PartPin::fromId("UVK32KP200F16@LQFP64@5"); }),
              "IllegalArgumentException: No PartPin for Pin LQFP64@5");
    EXPECT_EQ(errorText([] { PartPin::fromId("UVK32KP200F16@QFN64@5"); }),
              "IllegalArgumentException: No package by name QFN64");
    EXPECT_EQ(errorText([] { Module::fromId("UVK32KP200F16"); }),
              "IllegalArgumentException: The argument UVK32KP200F16 is not a valid ID; does not contain @");
    EXPECT_EQ(errorText([] { PartPin::fromId("UVK32KP200F16"); }),
              "IllegalArgumentException: The argument UVK32KP200F16 is not a valid ID; does not contain @");
    // Only the first @ splits a module id, so all the rest is taken as the name.
    EXPECT_EQ(errorText([] { Module::fromId("UVK32KP200F16@USART1@x"); }),
              "IllegalArgumentException: No module by name USART1@x");
    EXPECT_EQ(errorText([] { Module::fromId("UVK32XX@USART1"); }), "IllegalArgumentException: No part by name UVK32XX");
    // The numbers come in stored order, which puts the pad's 0 last.
    EXPECT_EQ(errorText([] { Pin::fromId("QFN32@40"); }),
              "IllegalArgumentException: No pin numbered 40 in [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, "
              "17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 0, ]");
    // A number text that is no integer fails in the conversion, before or after the part look-up.
    EXPECT_THROW(PartPin::fromId("UVK32KP200F16@QFN32@"), boost::bad_lexical_cast);
    EXPECT_THROW(Pin::fromId("QFN32@"), boost::bad_lexical_cast);
    // The number is converted before the package is looked up. For a part pin the part comes
    // first, as the next check shows.
    EXPECT_THROW(Pin::fromId("NOPACKAGE@x"), boost::bad_lexical_cast);
    EXPECT_EQ(errorText([] { PartPin::fromId("NOPART@QFN32@"); }), "IllegalArgumentException: No part by name NOPART");
}

} // namespace
