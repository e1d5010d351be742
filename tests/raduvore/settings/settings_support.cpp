/*
 * Builds a part catalogue in memory, installs it once as the global Storage, and makes projects on
 * its parts. The first call of part() does the building; logicPart() goes through it before
 * looking up a name, and newLogicProject() can then select a location for one module. The
 * locations differ in which signals have a pin, lack one or are not listed. SampleLogic is a small
 * module logic that records its change calls and counts its own instances.
 */
#include "settings_support.h"

#include "application.h"
#include "catalogue_fixture.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace catalogue_fixture;
using namespace chip_config;

namespace settings_support {

namespace {

// Initialises the garbage collector before the first test body runs.
class CollectorEnvironment : public testing::Environment
{
public:
    void SetUp() override { GC_INIT(); }
};

// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of an
// environment, so nothing here may delete it.
const testing::Environment *const collectorEnvironment = testing::AddGlobalTestEnvironment(new CollectorEnvironment);
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// LESENSE with CH0 to CH15 and ALTEX0 to ALTEX7 on pins 1 to 24 at location 0, all off by default.
ModuleDto lesenseModule()
{
    // Pins come from one running counter, so the order of the add calls decides them: CH0 to CH15
    // take 1 to 16, then ALTEX0 to ALTEX7 take 17 to 24. The location is copied into the module,
    // so it has to be complete by then.
    ModuleDto lesense = module("LESENSE", {});
    PinConfigurationDto at0;
    at0.set_location_value(0);
    int pin = 1;
    auto add = [&](const std::string &name) {
        *lesense.add_signal() = signal(name, 1, false);
        PinConnectionDto *connection = at0.add_connection();
        connection->set_signal_name(name);
        connection->set_pin_number(pin++);
    };
    for (int n = 0; n < 16; ++n)
        add("CH" + std::to_string(n));
    for (int n = 0; n < 8; ++n)
        add("ALTEX" + std::to_string(n));
    *lesense.add_configuration() = at0;
    return lesense;
}

// The pin of the n-th connection of a location: pins repeat once all 64 are used.
int pinFor(int n) { return n % 64 + 1; }

// A location that lists every signal, on a pin unless unpinned says otherwise.
PinConfigurationDto locationOf(int value, const std::vector<std::string> &signalNames,
                               const std::function<bool(const std::string &)> &unpinned)
{
    PinConfigurationDto dto;
    dto.set_location_value(value);
    int n = 0;
    for (const std::string &name : signalNames) {
        PinConnectionDto *connection = dto.add_connection();
        connection->set_signal_name(name);
        // An unpinned signal still gets its connection, only without a number, which differs from
        // a signal that the location does not list.
        if (!unpinned(name))
            connection->set_pin_number(pinFor(n));
        // Advances for unpinned signals too, so the rest keep their pins: with OUT on 1 and CH0 on
        // 2, CH1 is on 3 even where CH0 has no pin.
        ++n;
    }
    return dto;
}

// True for the prefix followed by a number from first to last, both included: "CH4" is in CH 4 to
// 7, "CH3" and "OUT" are not.
bool inRange(const std::string &name, const char *prefix, int first, int last)
{
    const size_t length = std::strlen(prefix);
    // Names with another prefix, and the bare prefix, leave before std::stoi, which throws when it
    // finds no digits.
    if (name.compare(0, length, prefix) != 0 || name.size() == length)
        return false;
    const int number = std::stoi(name.substr(length));
    return number >= first && number <= last;
}

PartDto logicPartDto(const std::string &name, int segments)
{
    std::vector<std::string> pinNames;
    // Gives PA0 to PA15 up to PD0 to PD15, 64 names for the 64-pin package.
    for (const char *port : {"PA", "PB", "PC", "PD"}) {
        for (int i = 0; i < 16; ++i)
            pinNames.push_back(port + std::to_string(i));
    }
    PartDto dto = catalogue_fixture::part(name, "QFP64", pinNames);

    ModuleDto cmu = module("CMU", {signal("CLK0", 0, false)}, {location(0, {{"CLK0", 1}})});
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    *dto.add_module() = cmu;
    ModuleDto dbg = module("DBG", {signal("SWCLK", 0, true, true), signal("SWDIO", 0, true, true)},
                           {location(0, {{"SWCLK", 62}, {"SWDIO", 63}})});
    dbg.set_enabled_at_startup(true);
    *dto.add_module() = dbg;
    *dto.add_module() = module("HFXO", {});
    *dto.add_module() = module("LFXO", {});

    // Holds the same names as the signals added to each module below; the position in this list
    // decides the pin.
    std::vector<std::string> acmpSignals{"OUT"};
    for (int n = 0; n <= 7; ++n)
        acmpSignals.push_back("CH" + std::to_string(n));
    for (const char *acmpName : {"ACMP0", "ACMP1"}) {
        ModuleDto acmp = clocked(module(acmpName, {}), "HFPER", "HFPERCLKEN0", acmpName);
        *acmp.add_signal() = signal("OUT", 0, false, false, "PUSHPULL");
        for (int n = 0; n <= 7; ++n)
            *acmp.add_signal() = signal("CH" + std::to_string(n), 1);
        auto none = [](const std::string &) { return false; };
        *acmp.add_configuration() = locationOf(0, acmpSignals, none);
        // Only ACMP0 gets locations 1 to 4; ACMP1 stays with location 0.
        if (std::string(acmpName) == "ACMP0") {
            *acmp.add_configuration() =
                locationOf(1, acmpSignals, [](const std::string &s) { return inRange(s, "CH", 4, 7); });
            *acmp.add_configuration() = locationOf(2, acmpSignals, [](const std::string &s) { return s == "CH0"; });
            *acmp.add_configuration() =
                locationOf(3, acmpSignals, [](const std::string &s) { return inRange(s, "CH", 0, 7); });
            // A copy, because ACMP1 uses the full list in the next round. Dropping CH3 also moves
            // the later channels down by one pin: CH4 goes from 6 to 5.
            std::vector<std::string> withoutCh3 = acmpSignals;
            withoutCh3.erase(std::find(withoutCh3.begin(), withoutCh3.end(), "CH3"));
            *acmp.add_configuration() = locationOf(4, withoutCh3, none);
        }
        *dto.add_module() = acmp;
    }

    ModuleDto lcd = clocked(module("LCD", {}), "LFA", "LFACLKEN0", "LCD");
    // The order sets the pins: BCAP_N is on 1, COM0 on 4 and SEG0 on 8.
    std::vector<std::string> lcdSignals{"BCAP_N", "BCAP_P", "BEXT", "COM0", "COM1", "COM2", "COM3"};
    for (const char *boost : {"BCAP_N", "BCAP_P", "BEXT"})
        *lcd.add_signal() = signal(boost, 1, false);
    *lcd.add_signal() = signal("COM0", 2, true, true);
    for (const char *com : {"COM1", "COM2", "COM3"})
        *lcd.add_signal() = signal(com, 2);
    // Extends the name list and the module's signals together, so that the locations below list
    // every segment. SEGn lands on pin n + 8; even SEG47 gets 55, so no two LCD signals share a
    // pin.
    for (int n = 0; n < segments; ++n) {
        lcdSignals.push_back("SEG" + std::to_string(n));
        *lcd.add_signal() = signal(lcdSignals.back(), 2);
    }
    *lcd.add_configuration() = locationOf(0, lcdSignals, [](const std::string &) { return false; });
    // The 48-segment part has location 0 only, so a test must not ask it for the others.
    if (segments == 40) {
        *lcd.add_configuration() = locationOf(1, lcdSignals, [](const std::string &s) { return s == "SEG0"; });
        *lcd.add_configuration() =
            locationOf(2, lcdSignals, [](const std::string &s) { return inRange(s, "SEG", 24, 39); });
        *lcd.add_configuration() = locationOf(3, lcdSignals, [](const std::string &s) { return s == "SEG12"; });
    }
    *dto.add_module() = lcd;
    return dto;
}

StorageDto catalogue()
{
    StorageDto storage = sampleCatalogue();
    // Extends the first sample part in place. The modules added to it share some pins: OUT2_0 of
    // OPAMP2 and ALTEX4 of LESENSE are both on 21.
    PartDto *dto = storage.mutable_part(0);
    *dto->add_module() = module("RTC", {});
    *dto->add_module() = module("HFXO", {});
    *dto->add_module() = module("LFXO", {});
    *dto->add_module() = module("OPAMP2", {signal("OUT2_0", 1, false), signal("OUT2_1", 1, false)},
                                {location(0, {{"OUT2_0", 21}, {"OUT2_1", 22}})});
    *dto->add_module() = module("UART0", {signal("TX")}, {location(0, {{"TX", 11}})});
    *dto->add_module() = module("LEUART0", {signal("TX")}, {location(0, {{"TX", 12}})});
    *dto->add_module() = module("LCD", {signal("COM0"), signal("SEG0")}, {location(0, {{"COM0", 13}, {"SEG0", 14}})});
    *dto->add_module() = lesenseModule();

    *storage.add_package() = package("QFP64", 64);
    *storage.add_part() = logicPartDto("UVK32KP300F64", 40);
    *storage.add_part() = logicPartDto("UVK32KP310F64", 48);
    return storage;
}

} // namespace

Part *part()
{
    // The lambda runs on the first call only, and the static pointer keeps the Storage reachable
    // for the rest of the program. Initialising the collector here as well covers a call made
    // before the test environments are set up; repeating it does no harm.
    static Storage *storage = [] {
        GC_INIT();
        auto *built = new Storage(catalogue());
        Storage::setGlobal(built);
        return built;
    }();
    return storage->getPart("UVK32KP200F16");
}

// Projects are separate, but they all refer to the same Part.
ChipConfig *newProject() { return new ChipConfig("settings", part()); }

Part *logicPart(const char *name)
{
    // Called for its side effect: it makes sure the catalogue has been installed before the global
    // Storage is read. It installs only once, so a Storage set globally later is the one searched
    // below.
    part();
    return Storage::getGlobal()->getPart(name);
}

ChipConfig *newLogicProject(const char *moduleName, int location, const char *partName)
{
    auto *project = new ChipConfig("logics", logicPart(partName));
    // Without a module name the project stays as constructed and the location is ignored.
    if (moduleName) {
        ModuleConfig *config = project->getModuleConfig(moduleName);
        config->setPinConfiguration(config->getModule()->getPinConfiguration(location));
    }
    return project;
}

std::string printed(const CCode *code, int level)
{
    std::ostringstream out;
    code->print(out, level);
    return out.str();
}

// Totals for the whole process that nothing in the class resets, so a test has to compare them
// with the values it started from.
int SampleLogic::constructed = 0;
int SampleLogic::destroyed = 0;

// The settings are added in the order enable, mode, count, hidden.
SampleLogic::SampleLogic(ModuleConfig *config, bool withEmptyBody) :
    CustomModuleLogic(config), m_emptyBody(withEmptyBody)
{
    m_enable = addBool(QStringLiteral("enable"), QStringLiteral("Enable"), true)->setNotify();
    // The default is the second option, so taking the first one by mistake shows up. The text of
    // the third contains a character outside ASCII.
    m_mode = addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("rtcModeB"))
                 ->addOption(QStringLiteral("rtcModeA"), QStringLiteral("Mode A"))
                 ->addOption(QStringLiteral("rtcModeB"), QStringLiteral("Mode B"))
                 ->addOption(QStringLiteral("rtcModeC"), QStringLiteral("Mode ") + QChar(0xB5) + QStringLiteral("C"))
                 ->setTooltip(QStringLiteral("Operating mode"));
    m_count = addInt(QStringLiteral("count"), QStringLiteral("Count"), 5)
                  ->setMin(QStringLiteral("1"))
                  ->setMax(QStringLiteral("1000"))
                  ->setNotify();
    m_hidden = addBool(QStringLiteral("hidden"), QStringLiteral("Hidden"), false);
    // Comes last, so only a constructor that ran to its end is counted.
    ++constructed;
}

SampleLogic::~SampleLogic() { ++destroyed; }

void SampleLogic::createWidget(QWidget *parent)
{
    // The list ends with a null pointer; m_hidden is left out and so gets no editor.
    Parameter *list[] = {m_enable, m_mode, m_count, nullptr};
    addParameterWidgets(parent, list);
}

QString SampleLogic::generateCode()
{
    // With the default settings the text is "  SETUP(rtcModeB, 5);" and a newline; with
    // m_emptyBody it is empty whatever the settings are.
    if (m_emptyBody)
        return QString();
    return QStringLiteral("  SETUP(") + m_mode->value() + QStringLiteral(", ") + m_count->value() +
           QStringLiteral(");\n");
}

void SampleLogic::parameterChanged(Parameter *p)
{
    // Both lists grow by one entry per call, so equal indexes belong together. An entry such as
    // "count=7" beside a stored "7" shows that the store already held the new value when the call
    // came.
    m_changes.append(p->name() + QLatin1Char('=') + p->value());
    m_storedAtChange.append(QString::fromLatin1(moduleConfig()->getCustomValue(p->name().toStdString()).c_str()));
    // The count has no widget until an editor is created, and a change can arrive before that; it
    // is then only recorded.
    if (p == m_enable && m_count->widget())
        m_count->widget()->setEnabled(m_enable->value() == QLatin1String("1"));
}

} // namespace settings_support
