/*
 * Drives the simulated J-Link library through its own calls: listing and selecting probes,
 * configuration memory, target memory, core control and faults. Each test describes its hardware
 * as scenario text, which makeKit() turns into a SimKit. openKit() puts one probe with a kit
 * attached in front of that text and opens it, so tests that need other probes or a closed library
 * start from makeKit() instead.
 */
#include "commander/simkit/simkit.h"
#include "simtarget.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::unique_ptr<simkit::SimKit> makeKit(const QString &text)
{
    simkit::Scenario scenario;
    QString error;
    // A refused text marks the test as failed but does not stop it; the kit is still built from
    // whatever the scenario then holds.
    EXPECT_TRUE(simkit::Scenario::fromText(text, &scenario, &error)) << error.toStdString();
    return std::make_unique<simkit::SimKit>(scenario, std::make_shared<commander::SimulatedClock>());
}

std::unique_ptr<simkit::SimKit> openKit(const QString &text)
{
    // The text follows inside the [probe] section, so it has to begin with a section header unless
    // its first keys are meant for this probe.
    auto kit = makeKit(QStringLiteral("[probe]\nserial = 1\nattached = kit\n") + text);
    // openEx() answers with a null pointer on success and with a message on failure.
    EXPECT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    return kit;
}

QVector<QPair<quint32, quint32>> listing(simkit::SimKit &kit)
{
    jlink::EmuConnectInfo infos[8];
    const int total = kit.emuGetList(jlink::HostInterfaceUsb, infos, 8);
    QVector<QPair<quint32, quint32>> out;
    // The total may exceed the eight slots, since emuGetList() counts the probes it found and not
    // those it stored.
    for (int i = 0; i < qMin(total, 8); ++i)
        out.append(qMakePair(infos[i].serialNumber, infos[i].usbAddress));
    return out;
}

using Listing = QVector<QPair<quint32, quint32>>;

TEST(SimKitProbes, ListInUsbAndSerialAddressing)
{
    auto kit = makeKit(QStringLiteral(R"(
[probe]
serial = 11
usb_address = 2
[probe]
serial = 22
serial_addressing = yes
[probe]
serial = 33
serial_addressing = yes
invalid_serial = yes
)"));
    // In USB addressing a probe shows 123456 and its address whatever its serial number is; in
    // serial addressing it shows its own number and address 0.
    EXPECT_EQ(listing(*kit), Listing({{123456, 2}, {22, 0}, {0xFFFFFFFF, 0}}));
    jlink::EmuConnectInfo infos[8];
    EXPECT_EQ(kit->emuGetList(0, infos, 8), 0); // no USB in the mask
    // One slot and three probes: the result is still 3, and only infos[0] may be looked at.
    EXPECT_EQ(kit->emuGetList(jlink::HostInterfaceUsb, infos, 1), 3);
    EXPECT_EQ(infos[0].serialNumber, 123456u);
}

TEST(SimKitProbes, UnpluggedProbesAreNotListed)
{
    auto kit = makeKit(QStringLiteral("[probe]\nserial = 1\n[probe]\nserial = 2\nusb_address = 1\n"));
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    // Index 0 is the open probe, so pulling it also closes the library.
    kit->setProbePlugged(0, false);
    EXPECT_EQ(listing(*kit), Listing({{123456, 1}}));
    EXPECT_FALSE(kit->isOpen());
}

TEST(SimKitProbes, SelectionAndOpen)
{
    auto kit = makeKit(QStringLiteral(R"(
[probe]
serial = 11
usb_address = 1
attached = target
firmware = first
[probe]
serial = 22
serial_addressing = yes
attached = kit
firmware = second
)"));
    char firmware[256];
    kit->getFirmwareString(firmware, sizeof firmware);
    EXPECT_STREQ(firmware, ""); // nothing open
    EXPECT_EQ(kit->selectUsb(1), 0);
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    kit->getFirmwareString(firmware, sizeof firmware);
    EXPECT_STREQ(firmware, "first");
    EXPECT_EQ(kit->getSn(), 11);
    kit->close();
    // The two selection calls report success differently: 1 here, but 0 from selectUsb().
    EXPECT_EQ(kit->emuSelectByUsbSn(22), 1);
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    // Four bytes leave room for three characters and the closing NUL.
    kit->getFirmwareString(firmware, 4);
    EXPECT_STREQ(firmware, "sec"); // cut to the buffer
    EXPECT_LT(kit->emuSelectByUsbSn(99), 0);
    EXPECT_NE(kit->selectUsb(4), 0);
    kit->close();
    // Address 3 is within range and is accepted although no probe has it; the absence shows only
    // when the probe is opened. Address 4 above is refused at once.
    EXPECT_EQ(kit->selectUsb(3), 0);
    EXPECT_STREQ(kit->openEx(nullptr, nullptr), "Cannot connect to J-Link via USB.");
}

TEST(SimKitProbes, ConfigurationMemoryChangesTheAddressing)
{
    auto kit = makeKit(QStringLiteral("[probe]\nserial = 5000\nusb_address = 0\n"));
    quint8 bytes[2] = {};
    EXPECT_NE(kit->readEmuConfigMem(bytes, 0, 2), 0); // closed
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    ASSERT_EQ(kit->readEmuConfigMem(bytes, 0, 2), 0);
    // Byte 0 holds the USB address and byte 1 the addressing mode: 1 selects serial addressing,
    // while 0 and the unset 0xFF both give USB addressing.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0xFF);
    const quint8 serialMode[2] = {0, 1};
    ASSERT_EQ(kit->writeEmuConfigMem(serialMode, 0, 2), 0);
    ASSERT_EQ(kit->readEmuConfigMem(bytes, 0, 2), 0);
    EXPECT_EQ(bytes[1], 1);
    // Only a power cycle of the probe brings the new addressing into effect.
    EXPECT_EQ(listing(*kit), Listing({{123456, 0}}));
    kit->setProbePlugged(0, false);
    kit->setProbePlugged(0, true);
    EXPECT_EQ(listing(*kit), Listing({{5000, 0}}));
    // Pulling the probe closed it, so it has to be opened again before its memory can be written.
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    const quint8 address2[2] = {2, 0};
    ASSERT_EQ(kit->writeEmuConfigMem(address2, 0, 2), 0);
    kit->setProbePlugged(0, false);
    kit->setProbePlugged(0, true);
    EXPECT_EQ(listing(*kit), Listing({{123456, 2}}));
    ASSERT_EQ(kit->selectUsb(2), 0);
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    EXPECT_NE(kit->readEmuConfigMem(bytes, 63, 2), 0); // beyond the memory
}

TEST(SimKitProbes, ConfigurationMemoryFaults)
{
    // The probe is open and the range is valid, so only the two faults can make these calls fail.
    auto kit = openKit(QStringLiteral("[faults]\nconfig_read_fails = yes\nconfig_write_fails = yes\n"));
    quint8 bytes[2] = {};
    EXPECT_NE(kit->readEmuConfigMem(bytes, 0, 2), 0);
    EXPECT_NE(kit->writeEmuConfigMem(bytes, 0, 2), 0);
}

TEST(SimKitTarget, IdentityWordsAndPeripheralIds)
{
    auto kit = openKit(QStringLiteral(R"(
[target]
family = 72
part_number = 230
production_revision = 13
flash_kb = 512
sram_kb = 64
unique = 0x1122334455667788
pid0 = 0x41
pid2 = 0x3B
pid3 = 0x50
)"));
    quint32 words[4] = {};
    // The four identity words lie next to each other; readMemU32() returns the number of words
    // read, hence 1 each time.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(kit->readMemU32(simkit::address::UniqueLow + quint32(i) * 4, 1, &words[i], nullptr), 1);
    EXPECT_EQ(words[0], 0x55667788u);
    EXPECT_EQ(words[1], 0x11223344u);
    // 64 KB and 512 KB give 0x00400200.
    EXPECT_EQ(words[2], 64u << 16 | 512u); // from production revision 5 on: flash in the low half
    EXPECT_EQ(words[3], 13u << 24 | 72u << 16 | 230u);
    quint32 pids[4] = {};
    ASSERT_EQ(kit->readMemU32(simkit::address::PeripheralId0, 4, pids, nullptr), 4);
    EXPECT_EQ(pids[0], 0x41u);
    EXPECT_EQ(pids[2], 0x3Bu);
    EXPECT_EQ(pids[3], 0x50u);
}

TEST(SimKitTarget, EarlyProductionRevisionsKeepFlashInTheHighHalf)
{
    auto kit = openKit(QStringLiteral("[target]\nproduction_revision = 4\nflash_kb = 32\nsram_kb = 128\n"));
    quint32 word = 0;
    ASSERT_EQ(kit->readMemU32(simkit::address::MemorySizes, 1, &word, nullptr), 1);
    // Here the halves are swapped: 32 KB is 0x20 in the high half and 128 KB is 0x80 in the low
    // half.
    EXPECT_EQ(word, 0x00200080u);
}

TEST(SimKitTarget, ReadFaults)
{
    auto kit = openKit(QStringLiteral("[faults]\nread_mem_fails = 0x0FE081F8\n"));
    quint32 word = 0;
    EXPECT_EQ(kit->readMemU32(simkit::address::UniqueLow, 1, &word, nullptr), 1);
    EXPECT_LT(kit->readMemU32(simkit::address::MemorySizes, 1, &word, nullptr), 0);
    quint32 block[4];
    // The block starts at a readable word but covers the faulty one, and then fails as a whole.
    EXPECT_LT(kit->readMemU32(simkit::address::UniqueLow, 4, block, nullptr), 0);

    auto all = openKit(QStringLiteral("[faults]\nread_mem_fails = all\n"));
    EXPECT_LT(all->readMemU32(simkit::address::UniqueLow, 1, &word, nullptr), 0);
    // The value "all" reaches SRAM and the byte-wise call too, which reports failure as nonzero
    // and not as a word count.
    EXPECT_NE(all->readMem(simkit::address::Sram, 4, &word), 0);
}

TEST(SimKitTarget, MemoryAccess)
{
    auto kit = openKit(QString());
    const quint8 data[6] = {1, 2, 3, 4, 5, 6};
    // The data starts two bytes into SRAM, so halves[1] takes bytes 1 and 2, low byte first, and
    // halves[3] takes 5 and 6.
    EXPECT_EQ(kit->writeMem(simkit::address::Sram + 2, 6, data), 6);
    quint16 halves[4] = {};
    ASSERT_EQ(kit->readMemU16(simkit::address::Sram, 4, halves, nullptr), 4);
    EXPECT_EQ(halves[1], 0x0201);
    EXPECT_EQ(halves[3], 0x0605);
    // writeU32() answers 0 on success, whereas writeMem() answers the number of bytes written.
    EXPECT_EQ(kit->writeU32(simkit::address::Sram + 16, 0xCAFEF00D), 0);
    quint32 word = 0;
    ASSERT_EQ(kit->readMem(simkit::address::Sram + 16, 4, &word), 0);
    EXPECT_EQ(word, 0xCAFEF00Du);
    EXPECT_EQ(kit->writeBits(), 0);

    // Flash and the information pages are not written through the debug port.
    EXPECT_LT(kit->writeU32(simkit::address::Flash, 0), 0);
    EXPECT_LT(kit->writeU32(simkit::address::PartWord, 0), 0);
    // Unmapped space, and an access running off the end of SRAM.
    EXPECT_NE(kit->readMem(0x30000000, 4, &word), 0);
    // The scenario has no [target] section, so this end relies on a default SRAM size of 16 KB.
    const quint32 sramEnd = simkit::address::Sram + 16 * 1024;
    // Two of the four bytes would fit, yet none may be stored; the word read back next covers
    // exactly those two.
    EXPECT_LT(kit->writeMem(sramEnd - 2, 4, data), 0);
    ASSERT_EQ(kit->readMem(sramEnd - 4, 4, &word), 0);
    EXPECT_EQ(word, 0u) << "a refused write changes nothing";
    // In 32 bits this address plus 4 wraps round to 2, which a simple comparison of the end
    // address would let pass.
    EXPECT_NE(kit->readMem(0xFFFFFFFE, 4, &word), 0);
    EXPECT_NE(kit->readMem(simkit::address::Sram, 4, nullptr), 0);
    EXPECT_LT(kit->writeMem(simkit::address::Sram, 4, nullptr), 0);
}

TEST(SimKitTarget, NoTargetBehindABareProbe)
{
    auto kit = makeKit(QStringLiteral("[probe]\nserial = 1\nattached = none\n"));
    // The probe itself opens without a target; only the calls that reach for the core or its
    // memory fail.
    ASSERT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    quint32 word = 0;
    EXPECT_LT(kit->readMemU32(simkit::address::PartWord, 1, &word, nullptr), 0);
    EXPECT_LT(kit->halt(), 0);
    EXPECT_LT(kit->reset(), 0);
}

TEST(SimKitTarget, ResetHaltsAndLoadsTheVectorTable)
{
    auto kit = openKit(QString());
    // The table holds the initial stack pointer, then the reset vector. The vector's lowest bit
    // marks Thumb state and is no part of the address, so 0x101 arrives in the program counter as
    // 0x100.
    const quint32 vectors[2] = {0x20004000, 0x00000101};
    // Flash refuses writes through the debug port, so the table is copied straight into the
    // simulated array.
    std::memcpy(kit->target().flashController().mainFlash().data(), vectors, sizeof vectors);
    EXPECT_EQ(kit->isHalted(), 0);
    // setResetType() returns the type that was set before, so each call here reveals the effect of
    // the previous one.
    EXPECT_EQ(kit->setResetType(jlink::ResetPin), jlink::ResetNormal);
    EXPECT_EQ(kit->setResetType(jlink::ResetCore), jlink::ResetPin);
    ASSERT_EQ(kit->reset(), 0);
    EXPECT_EQ(kit->lastResetType(), jlink::ResetCore);
    EXPECT_GT(kit->isHalted(), 0);
    EXPECT_EQ(kit->readReg(jlink::RegisterSp), 0x20004000u);
    EXPECT_EQ(kit->readReg(jlink::RegisterPc), 0x00000100u);
    EXPECT_EQ(kit->writeReg(jlink::RegisterPc, 0x200), 0);
    EXPECT_EQ(kit->readReg(jlink::RegisterPc), 0x200u);
    EXPECT_LT(kit->writeReg(jlink::RegisterCount, 0), 0);
    kit->go();
    EXPECT_EQ(kit->isHalted(), 0);
    EXPECT_EQ(kit->halt(), 0);
    EXPECT_GT(kit->isHalted(), 0);
    kit->goIntDis();
    EXPECT_EQ(kit->isHalted(), 0);
}

TEST(SimKitTarget, CoreFaults)
{
    auto kit = openKit(QStringLiteral("[faults]\nreset_fails = yes\nhalt_fails = yes\nwrite_mem_fails = yes\n"));
    EXPECT_LT(kit->reset(), 0);
    EXPECT_LT(kit->halt(), 0);
    EXPECT_LT(kit->writeU32(simkit::address::Sram, 1), 0);
    // A reset that fails is not counted.
    EXPECT_EQ(kit->resetCount(), 0);
}

TEST(SimKitProbes, SpeedInfo)
{
    auto kit =
        makeKit(QStringLiteral("[library]\nspeed_base = 60000000\nspeed_min_divider = 5\n[probe]\nserial = 1\n"));
    jlink::SpeedInfo info;
    kit->getSpeedInfo(&info);
    EXPECT_EQ(info.baseFrequency, 60000000u);
    EXPECT_EQ(info.minDivider, 5);
    kit->setSpeed(100);
    EXPECT_EQ(kit->getSpeed(), 100u);
    kit->setSpeed(50000);
    // 60 MHz divided by the least divider 5 is 12 MHz, so a request for 50000 kHz ends at 12000.
    EXPECT_EQ(kit->getSpeed(), 12000u);
}

TEST(SimKitProbes, ExecCommandIsRecorded)
{
    auto kit = makeKit(QStringLiteral("[probe]\nserial = 1\n"));
    // The buffer starts with text in it to show that a successful command empties it.
    char error[24] = "x";
    EXPECT_EQ(kit->execCommand("SuppressEmuUSBDialog", error, sizeof error), 0);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(kit->executedCommands(), QStringList(QStringLiteral("SuppressEmuUSBDialog")));
    EXPECT_EQ(kit->getDllVersion(), 46200);
}

} // namespace
