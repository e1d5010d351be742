/*
 * Checks the process-wide accessors for the probe library and the clock. Setting an instance
 * replaces what the accessor returns, and setting null brings back the default, a NoProbeLibrary
 * or a RealClock. The tests that install an instance end by setting null, so that later ones start
 * from the defaults.
 */
#include "commander/clock/clock.h"
#include "commander/jlink/noprobelibrary.h"
#include "commander/jlink/probelibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProbeLibraryAccessor, DefaultsToNoProbeLibrary)
{
    jlink::setProbeLibrary(nullptr);
    jlink::ProbeLibrary &library = jlink::probeLibrary();
    jlink::EmuConnectInfo infos[20];
    EXPECT_EQ(library.emuGetList(jlink::HostInterfaceUsb, infos, 20), 0);
    const char *error = library.openEx(nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "No J-Link library on this platform: no probe can be opened; "
                        "ZKCOMMANDER_SIM=<scenario file> runs against the simulated kit.");
    EXPECT_TRUE(jlink::NoProbeLibrary::isInstalled());
    // Failure looks different from call to call: an empty list, an error text, a negative number
    // or just a nonzero one.
    EXPECT_LT(library.emuSelectByUsbSn(123456), 0);
    quint32 word = 0;
    EXPECT_LT(library.readMemU32(0x0FE081FC, 1, &word, nullptr), 0);
    quint8 config[2];
    EXPECT_NE(library.readEmuConfigMem(config, 0, 2), 0);
    char byte = 0;
    EXPECT_LE(library.emuComRead(jlink::KitChannel, 1, &byte), 0);
}

TEST(ProbeLibraryAccessor, SetAndResetReplaceTheInstance)
{
    auto replacement = std::make_shared<jlink::NoProbeLibrary>();
    jlink::setProbeLibrary(replacement);
    EXPECT_EQ(&jlink::probeLibrary(), replacement.get());
    jlink::setProbeLibrary(nullptr);
    // The replacement is still held here, so its address cannot have been reused and a different
    // address proves a different instance.
    EXPECT_NE(&jlink::probeLibrary(), replacement.get());
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
}

TEST(Clock, SimulatedSleepsAdvanceWithoutWaiting)
{
    auto simulated = std::make_shared<commander::SimulatedClock>();
    commander::setClock(simulated);
    commander::clock().sleepMs(60000);
    commander::clock().sleepMs(250);
    simulated->advance(5);
    // 60000 + 250 + 5: sleeping and advance() move the same counter.
    EXPECT_EQ(commander::clock().elapsedMs(), 60255);
    // A negative sleep must not turn the clock back.
    commander::clock().sleepMs(-10);
    EXPECT_EQ(simulated->elapsedMs(), 60255);
    commander::setClock(nullptr);
    EXPECT_NE(dynamic_cast<commander::RealClock *>(&commander::clock()), nullptr);
}

TEST(Clock, RealClockIsMonotonic)
{
    commander::RealClock real;
    const qint64 before = real.elapsedMs();
    real.sleepMs(5);
    EXPECT_GE(real.elapsedMs(), before + 5);
}

} // namespace
