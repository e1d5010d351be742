// A simulated kit made the process's probe library and clock, for tests that drive the target through
// the probe layer.
#pragma once

#include "commander/clock/clock.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "simtarget.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// Opens a kit (a SimKit, or a test's kit derived from it) whose [target] section holds the given keys.
template<typename Kit = simkit::SimKit>
std::shared_ptr<Kit> installKit(const QString &targetKeys)
{
    simkit::Scenario scenario;
    QString error;
    EXPECT_TRUE(simkit::Scenario::fromText(
        QStringLiteral("[probe]\nserial = 1\nattached = kit\n[target]\n") + targetKeys, &scenario, &error))
        << error.toStdString();
    auto clock = std::make_shared<commander::SimulatedClock>();
    auto kit = std::make_shared<Kit>(scenario, clock);
    commander::setClock(clock);
    jlink::setProbeLibrary(kit);
    EXPECT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    return kit;
}

inline QByteArray flashBytes(simkit::SimKit &kit, quint32 address, int length)
{
    const auto &flash = kit.target().flashController().mainFlash();
    return QByteArray(reinterpret_cast<const char *>(flash.data()) + address, length);
}

inline quint32 lockWord(simkit::SimKit &kit, unsigned index) { return kit.target().flashController().lockWord(index); }
