#pragma once
// A simulated kit installed as the process-wide probe library, with its probe opened and the
// commander's clock simulated.

#include "commander/clock/clock.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// Parts left out of an initialiser are empty.
struct ScenarioParts
{
    QString kit{};
    QString faults{};
    QString target{};
    QString files{};
    QString swo{};
};

// The parts' keys come first in their sections, so they win over the defaults after them.
inline QString scenarioText(const ScenarioParts &parts)
{
    return QStringLiteral("[probe]\nserial = 158000123\nusb_address = 0\nattached = kit\n[kit]\n") + parts.kit +
           QStringLiteral("\nmode = application\nhardware_version = 0x0203\nfirmware_version = 0x2103\n"
                          "firmware_build = 17\nfpga_version = 0x1204\nboard_id = 0x4121\nboard_serial = 4711\n"
                          "[files]\n") +
           parts.files + QStringLiteral("\n[target]\n") + parts.target + QStringLiteral("\n[faults]\n") + parts.faults +
           QStringLiteral("\n[swo]\n") + parts.swo + QStringLiteral("\n");
}

// Builds a simulated kit from the scenario `text` and installs it as the process-wide probe library, with
// `clock` as the process clock.
inline std::shared_ptr<simkit::SimKit> installSimKit(const QString &text,
                                                     const std::shared_ptr<commander::SimulatedClock> &clock)
{
    simkit::Scenario scenario;
    QString error;
    EXPECT_TRUE(simkit::Scenario::fromText(text, &scenario, &error)) << error.toStdString();
    commander::setClock(clock);
    auto kit = std::make_shared<simkit::SimKit>(scenario, clock);
    jlink::setProbeLibrary(kit);
    return kit;
}

class SimKitTest : public testing::Test
{
protected:
    // A test may pass a clock of its own (one that holds its sleepers) and a state folder for the kit.
    void start(const ScenarioParts &parts = ScenarioParts(),
               std::shared_ptr<commander::SimulatedClock> ownClock = nullptr, const QString &stateFolder = QString())
    {
        simkit::Scenario scenario;
        QString error;
        ASSERT_TRUE(simkit::Scenario::fromText(scenarioText(parts), &scenario, &error)) << error.toStdString();
        m_clock = ownClock ? ownClock : std::make_shared<commander::SimulatedClock>();
        commander::setClock(m_clock);
        m_kit = std::make_shared<simkit::SimKit>(scenario, m_clock, stateFolder);
        jlink::setProbeLibrary(m_kit);
        ASSERT_EQ(m_kit->selectUsb(0), 0);
        ASSERT_EQ(m_kit->openEx(nullptr, nullptr), nullptr);
    }

    void TearDown() override
    {
        jlink::setProbeLibrary(nullptr);
        commander::setClock(nullptr);
    }

    simkit::KitFileSystem &files() { return m_kit->boardController().files(); }

    std::shared_ptr<commander::SimulatedClock> m_clock;
    std::shared_ptr<simkit::SimKit> m_kit;
};
