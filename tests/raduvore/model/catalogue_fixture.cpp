/*
 * Builds catalogue messages in memory, so that tests of the model need no data file. Small
 * builders nest: signals and locations go into a module, clocked adds its clock data, part lists
 * the pins, and samplePart joins these into one part. Nothing is linked here: connections name
 * pins by number and parts name their package by text, so numbers and names must agree between the
 * builders before the model can resolve them. Messages are returned by value, so a test can alter
 * its copy before building from it.
 */
#include "catalogue_fixture.h"

#include "util/exceptions.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace chip_config;

namespace catalogue_fixture {

namespace {

// Takes x and y as the corner with the smallest values, so a caller that works from a centre must
// subtract half the size first.
void setRect(LocationDto *location, double x, double y, double w, double h)
{
    location->mutable_coord()->set_x(x);
    location->mutable_coord()->set_y(y);
    location->mutable_dimensions()->set_x(w);
    location->mutable_dimensions()->set_y(h);
}

} // namespace

PackageDto package(const std::string &name, int pinCount, int first, bool centrePad)
{
    PackageDto dto;
    dto.set_name(name);
    dto.mutable_dimensions()->set_x(6000);
    dto.mutable_dimensions()->set_y(6000);
    // At least 1, because fewer than four pins would give 0 and the loop divides by it.
    const int perSide = pinCount / 4 > 0 ? pinCount / 4 : 1;
    for (int i = 0; i < pinCount; ++i) {
        PinDto *pin = dto.add_pin();
        pin->set_number(first + i);
        pin->set_name(std::to_string(first + i));
        // Left-over pins stay on the last side: with 5 pins perSide is 1, and index 4 would give
        // side 4, past the end of the table.
        const int side = std::min(i / perSide, 3);
        static const PinDto_PinLocationType sides[] = {PinDto::LEFT, PinDto::BOTTOM, PinDto::RIGHT, PinDto::TOP};
        pin->set_location_type(sides[side]);
        setRect(pin->mutable_location(), -3290 + 100 * i, 200 * (i % perSide), 580, 200);
    }
    if (centrePad) {
        // Added after the numbered pins, so that number and position differ: in a 32-pin package,
        // number 0 sits at index 32.
        PinDto *pad = dto.add_pin();
        pad->set_number(0);
        pad->set_name("0");
        pad->set_location_type(PinDto::LEFT);
        setRect(pad->mutable_location(), -2000, -2000, 4000, 4000);
    }
    return dto;
}

PackageDto sidePackage(const std::string &name, double padWidth, double padHeight, int perSide)
{
    PackageDto dto;
    dto.set_name(name);
    dto.mutable_dimensions()->set_x(4000);
    dto.mutable_dimensions()->set_y(4000);
    // Splits 3000 units of the 4000 edge into equal cells and puts a pad in the middle of each.
    // With perSide 8 the step is 375 and the centres run from -1312.5 to 1312.5. perSide must be
    // above 0.
    const double step = 3000.0 / perSide;
    const double first = -1500 + step / 2;
    static const PinDto_PinLocationType sides[] = {PinDto::LEFT, PinDto::BOTTOM, PinDto::RIGHT, PinDto::TOP};
    for (int i = 0; i < 4 * perSide; ++i) {
        const int side = i / perSide;
        const double along = first + step * (i % perSide);
        // Pad centres 200 units outside the body edge, counter-clockwise from the top left.
        double cx = 0, cy = 0;
        // y grows downwards. The right and top sides negate along to keep going round: with
        // perSide 8 the first right pad is at y 1312.5, the lowest one.
        switch (side) {
        case 0: cx = -2200, cy = along; break;
        case 1: cx = along, cy = 2200; break;
        case 2: cx = 2200, cy = -along; break;
        default: cx = -along, cy = -2200; break;
        }
        PinDto *pin = dto.add_pin();
        pin->set_number(i + 1);
        pin->set_name(std::to_string(i + 1));
        pin->set_location_type(sides[side]);
        // The pad is not turned with its side: padWidth is the x extent on all four.
        setRect(pin->mutable_location(), cx - padWidth / 2, cy - padHeight / 2, padWidth, padHeight);
    }
    return dto;
}

PackageDto ballGridPackage(const std::string &name, int rows, int columns, double ball)
{
    PackageDto dto;
    dto.set_name(name);
    // A ball of 400 gives a pitch of 1000, so three columns have their centres at -1000, 0 and
    // 1000 in a body 4000 wide.
    const double pitch = 2.5 * ball;
    dto.mutable_dimensions()->set_x(pitch * (columns + 1));
    dto.mutable_dimensions()->set_y(pitch * (rows + 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            PinDto *pin = dto.add_pin();
            // With 3 columns, r 1 and c 2 give number 6 and name B3.
            pin->set_number(r * columns + c + 1);
            pin->set_name(std::string(1, char('A' + r)) + std::to_string(c + 1));
            pin->set_location_type(PinDto::BGA);
            const double cx = pitch * (c - (columns - 1) / 2.0);
            const double cy = pitch * (r - (rows - 1) / 2.0);
            setRect(pin->mutable_location(), cx - ball / 2, cy - ball / 2, ball, ball);
        }
    }
    return dto;
}

SignalDto signal(const std::string &name, int type, bool enabledByDefault, bool alwaysEnabled,
                 const std::string &defaultState)
{
    SignalDto dto;
    dto.set_name(name);
    dto.set_type(SignalDto_IOType(type));
    dto.set_enabled_by_default(enabledByDefault);
    dto.set_always_enabled(alwaysEnabled);
    // An empty text leaves the field unset, which is how a test gets a signal that falls back to
    // the default state.
    if (!defaultState.empty())
        dto.set_default_pin_config_state(defaultState);
    return dto;
}

PinConfigurationDto location(int value, std::initializer_list<std::pair<std::string, int>> connections)
{
    PinConfigurationDto dto;
    dto.set_location_value(value);
    for (const auto &c : connections) {
        PinConnectionDto *connection = dto.add_connection();
        connection->set_signal_name(c.first);
        // Zero is a real number, since the centre pad has it; only negative values leave the pin
        // number unset. The connection is added either way.
        if (c.second >= 0)
            connection->set_pin_number(c.second);
    }
    return dto;
}

ModuleDto module(const std::string &name, std::initializer_list<SignalDto> signalList,
                 std::initializer_list<PinConfigurationDto> locations)
{
    ModuleDto dto;
    dto.set_name(name);
    // Starting values that callers change in the returned message where a module differs, as
    // samplePart does for CMU and DBG.
    dto.set_has_enable(true);
    dto.set_enabled_at_startup(false);
    for (const SignalDto &s : signalList)
        *dto.add_signal() = s;
    for (const PinConfigurationDto &l : locations)
        *dto.add_configuration() = l;
    return dto;
}

// Works on its own copy and returns it, so the call can wrap module() directly. Register
// HFPERCLKEN0 and bit USART1 give the define CMU_HFPERCLKEN0_USART1; the bit position stays unset.
ModuleDto clocked(ModuleDto module, const std::string &clockSource, const std::string &clockRegister,
                  const std::string &bit)
{
    module.set_clock_source(clockSource);
    SingleBitFieldDto *field = module.mutable_clock_enable_bit();
    field->set_register_path("CMU->" + clockRegister);
    field->set_define_name("CMU_" + clockRegister + "_" + bit);
    return module;
}

PartDto part(const std::string &name, const std::string &packageName, const std::vector<std::string> &pinNames,
             int firstPin)
{
    PartDto dto;
    dto.set_name(name);
    dto.set_package_name(packageName);
    int number = firstPin;
    for (const std::string &pinName : pinNames) {
        PinNameDto *pin = dto.add_pin_name();
        pin->set_pin_number(number++);
        pin->set_pin_name(pinName);
        std::string type = "GPIO";
        // PD must match in full, because PD6 and PD7 are port pins and keep the type GPIO. compare
        // also copes with names shorter than three characters.
        if (pinName.compare(0, 3, "VDD") == 0 || pinName == "PD")
            type = "VDD";
        else if (pinName.compare(0, 3, "VSS") == 0)
            type = "VSS";
        else if (pinName == "RESETn")
            type = "RESETn";
        else if (pinName == "PAD_DEC_0")
            type = "DECOUPLE";
        pin->set_pin_type(type);
    }
    return dto;
}

std::vector<std::string> qfn32PinNames()
{
    // The position is the pin number minus 1, and the connections in samplePart count on it. PD
    // stands twice, at 17 and 31, so a name does not identify a pin.
    return {"PA0",    "PA1",  "PA2",   "VDD_0", "PC0",  "PC1",  "PB7",  "PB8", "PA8",       "PA9",  "PA10",
            "RESETn", "PB11", "VDD_1", "PB13",  "PB14", "PD",   "PD6",  "PD7", "PAD_DEC_0", "PC13", "PC14",
            "PC15",   "PF0",  "PF1",   "PF2",   "PE12", "PE13", "PB10", "PB2", "PD",        "VSS"};
}

PartDto samplePart(const std::string &name)
{
    PartDto dto = part(name, "QFN32", qfn32PinNames());
    // The centre pad, stored last.
    PinNameDto *pad = dto.add_pin_name();
    pad->set_pin_number(0);
    pad->set_pin_name("VSS");
    pad->set_pin_type("VSS");

    // USART1 stays the first module and I2C0 the second, because tests change them by index.
    // Location 2 lists CLK without a pin and leaves CS out, the two ways a signal can have no pin.
    ModuleDto usart = clocked(module("USART1",
                                     {signal("TX", 0, true, false, "PUSHPULL"), signal("RX", 0, true, false, "INPUT"),
                                      signal("CLK", 0, false), signal("CS", 0, false)},
                                     {location(0, {{"TX", 5}, {"RX", 6}, {"CLK", 7}, {"CS", 8}}),
                                      location(2, {{"TX", 2}, {"RX", 3}, {"CLK", -1}})}),
                              "HFPER", "HFPERCLKEN0", "USART1");
    usart.set_short_name("US1");
    *dto.add_module() = usart;
    *dto.add_module() = clocked(module("I2C0",
                                       {signal("SDA", 0, true, false, "WIREDANDPULLUPFILTER"),
                                        signal("SCL", 0, true, false, "WIREDANDPULLUPFILTER")},
                                       {location(0, {{"SDA", 1}, {"SCL", 2}}), location(1, {})}),
                                "HFPER", "HFPERCLKEN0", "I2C0");
    *dto.add_module() =
        clocked(module("ACMP0", {signal("OUT"), signal("CH0", 1), signal("CH1", 1)},
                       {location(0, {{"OUT", 21}, {"CH0", 9}, {"CH1", 10}}), location(2, {{"OUT", 22}})}),
                "HFPER", "HFPERCLKEN0", "ACMP0");
    ModuleDto cmu = module("CMU", {signal("CLK0", 0, false), signal("CLK1", 0, false)},
                           {location(0, {{"CLK0", 1}, {"CLK1", 2}}), location(1, {{"CLK0", 27}, {"CLK1", 28}})});
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    *dto.add_module() = cmu;
    ModuleDto dbg = module("DBG",
                           {signal("SWCLK", 0, true, true, "INPUT"), signal("SWDIO", 0, true, true, "PUSHPULL"),
                            signal("SWO", 0, false, false, "PUSHPULL")},
                           {location(0, {{"SWCLK", 24}, {"SWDIO", 25}, {"SWO", 26}})});
    dbg.set_enabled_at_startup(true);
    *dto.add_module() = dbg;
    *dto.add_module() = clocked(module("DMA", {}), "HFCORE", "HFCORECLKEN0", "DMA");
    // The one module here on an LFA clock, which brings a third register path into the catalogue.
    ModuleDto letimer =
        clocked(module("LETIMER0", {signal("OUT0"), signal("OUT1")}, {location(0, {{"OUT0", 18}, {"OUT1", 19}})}),
                "LFA", "LFACLKEN0", "LETIMER0");
    letimer.set_short_name("LETIM0");
    *dto.add_module() = letimer;
    ModuleDto timer = clocked(module("TIMER0", {signal("CC0"), signal("CC1"), signal("CC2")},
                                     {location(0, {{"CC0", 1}, {"CC1", 2}, {"CC2", 3}}),
                                      location(3, {{"CC0", 13}, {"CC1", 15}, {"CC2", 16}})}),
                              "HFPER", "HFPERCLKEN0", "TIMER0");
    timer.set_short_name("TIM0");
    *dto.add_module() = timer;
    return dto;
}

StorageDto sampleCatalogue()
{
    StorageDto storage;
    *storage.add_part() = samplePart();
    *storage.add_part() = samplePart("UVK32KP890F128");
    *storage.add_package() = package("QFN32", 32, 1, true);
    return storage;
}

StorageDto generatedCatalogue(const std::string &series, int partCount, int seed)
{
    // Proportions of the real catalogue: about 38 modules a part, 5 signals a module,
    // 2 locations a module, 5 connections a location, a pin per connection in 9 of 10.
    static const char *const kinds[] = {"ACMP",  "ADC",  "AES",   "CMU",  "DAC",     "DBG",     "DMA",    "EBI",
                                        "ETM",   "HFXO", "I2C",   "LCD",  "LESENSE", "LETIMER", "LEUART", "LFXO",
                                        "OPAMP", "PCNT", "PRS",   "RTC",  "TIMER",   "UART",    "USART",  "VCMP",
                                        "WDOG",  "USB",  "BURTC", "EMU",  "RMU",     "MSC",     "GPCRC",  "CRYOTIMER",
                                        "LDMA",  "IDAC", "CSEN",  "TRNG", "SMU",     "WTIMER"};
    const int pinCount = 100;
    const std::string packageName = "LQFP100";
    StorageDto storage;
    *storage.add_package() = package(packageName, pinCount, 1, false);
    // The state runs on through all parts, so one draw more or less changes those that follow. It
    // is unsigned because the products overflow and must wrap.
    unsigned state = unsigned(seed) * 2654435761u + 1;
    auto next = [&state](int bound) {
        state = state * 1103515245u + 12345u;
        // Drops the low 8 bits, since the low bits of such a generator repeat after a few steps.
        // The result lies in 0 to bound - 1, and bound must be above 0.
        return int((state >> 8) % unsigned(bound));
    };
    for (int p = 0; p < partCount; ++p) {
        std::vector<std::string> pinNames;
        // Index 25 gives PB9 and index 29 gives VDD_2. Port indexes stay within 0 to 15, the range
        // the model accepts for port pins.
        for (int i = 0; i < pinCount; ++i)
            pinNames.push_back(i % 10 == 9 ? "VDD_" + std::to_string(i / 10)
                                           : std::string("P") + char('A' + i / 16) + std::to_string(i % 16));
        char partName[32];
        // The last number doubles from 4 to 1024 and starts again after nine parts: for series KP,
        // p 0 gives UVK32KP100F4 and p 8 gives UVK32KP108F1024.
        std::snprintf(partName, sizeof partName, "UVK32%s%03dF%d", series.c_str(), 100 + p, 4 << (p % 9));
        // The qualified name is needed, because the new variable part already hides the function
        // in its own initialiser.
        PartDto part = catalogue_fixture::part(partName, packageName, pinNames);
        for (const char *kind : kinds) {
            ModuleDto *m = part.add_module();
            m->set_name(std::string(kind) + "0");
            m->set_has_enable(true);
            m->set_enabled_at_startup(false);
            m->set_clock_source("HFPER");
            m->mutable_clock_enable_bit()->set_register_path("CMU->HFPERCLKEN0");
            m->mutable_clock_enable_bit()->set_define_name(std::string("CMU_HFPERCLKEN0_") + kind + "0");
            const int signalCount = 1 + next(9);
            for (int s = 0; s < signalCount; ++s)
                *m->add_signal() = signal("S" + std::to_string(s), next(3), next(10) != 0, next(14) == 0,
                                          s % 3 == 0 ? "PUSHPULL" : std::string());
            const int locationCount = 1 + next(3);
            for (int l = 0; l < locationCount; ++l) {
                PinConfigurationDto *location = m->add_configuration();
                location->set_location_value(l);
                for (int s = 0; s < signalCount; ++s) {
                    // Each location lists all signals of its module. Drawn pin numbers run from 1
                    // to 100 and so exist in the package, but several connections may share one.
                    PinConnectionDto *connection = location->add_connection();
                    connection->set_signal_name("S" + std::to_string(s));
                    if (next(10) != 0)
                        connection->set_pin_number(1 + next(pinCount));
                }
            }
        }
        *storage.add_part() = part;
    }
    return storage;
}

// Catches only exceptions of the util family; others pass through to the test, which is why failed
// number conversions are checked with EXPECT_THROW.
std::string errorText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const util::BaseException &e) {
        return e.what();
    }
    return "<nothing thrown>";
}

void writeDto(const QString &path, const StorageDto &storage)
{
    // Serialised in memory first, so a message that cannot be serialised leaves an existing file
    // as it was.
    std::string bytes;
    if (!storage.SerializeToString(&bytes))
        throw std::runtime_error("cannot serialise catalogue");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace catalogue_fixture
