// The generated text of every built-in part with every module switched on, put through the target
// compiler's syntax check, and its independence of collections during generation.

#include "app_environment.h"
#include "target_compiler.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/custommodulelogic.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/modules/customlogiclcd.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorloader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QSet>
#include <QTemporaryDir>

#include <gc/gc.h>
#include <gc/gc_cpp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace chip_config;
using app_test::window;

namespace {

// Drops the previous project first, so no setting of an earlier test or round leaks into the text.
// The new project stays open in the window: callers change it through window().chipConfig() and
// generate again, some of them ignoring the text returned here. Module configurations fetched
// before the call belong to the dropped project and must be fetched anew.
QByteArray generatedWithEverythingOn(Part *part)
{
    app_test::resetWindow();
    window().newConfigForPart(part);
    window().enableAll(true);
    return window().generateCode();
}

// Module types whose names the compiler sees through a hand-written stub of their own
// (stubs/qx_<type>.h); every other type gets a register block with its routing register alone.
bool hasStubHeader(const std::string &type)
{
    // The stub files have lower-case names: type ACMP looks for qx_acmp.h. The include lines in
    // PartHeader are built the same way, and the two must stay in step.
    QString file = QString::fromLatin1(type.c_str()).toLower();
    return QFileInfo::exists(target_compiler::stubFolder() + QStringLiteral("/qx_") + file + QStringLiteral(".h"));
}

// The GPIO mode ids with their mode values.
const std::pair<const char *, int> gpioModes[] = {{"DISABLED", 0},
                                                  {"INPUT", 1},
                                                  {"INPUTPULL", 2},
                                                  {"INPUTPULLFILTER", 3},
                                                  {"PUSHPULL", 4},
                                                  {"PUSHPULLDRIVE", 5},
                                                  {"WIREDOR", 6},
                                                  {"WIREDORPULLDOWN", 7},
                                                  {"WIREDAND", 8},
                                                  {"WIREDANDFILTER", 9},
                                                  {"WIREDANDPULLUP", 10},
                                                  {"WIREDANDPULLUPFILTER", 11},
                                                  {"WIREDANDDRIVE", 12},
                                                  {"WIREDANDDRIVEFILTER", 13},
                                                  {"WIREDANDDRIVEPULLUP", 14},
                                                  {"WIREDANDDRIVEPULLUPFILTER", 15}};

// The names that depend on the part, written from its catalogue entry alone, never from a
// generated text: each module's instance, routing fields and clock name, and the GPIO mode values
// of its port pins. A misspelled name in a generated text therefore fails the compiler.
class PartHeader
{
public:
    // One pass over the modules writes the routing macros straight into the text and gathers
    // types, clocks and instances. The includes, register blocks, instance macros, clock
    // enumeration and pin modes follow from what was gathered. The sets hold a type once however
    // many instances it has, as a second typedef of the same struct would not compile.
    explicit PartHeader(const Part *part)
    {
        m_text = "#ifndef QX_PART_H\n#define QX_PART_H\n\n";
        std::set<std::string> types, clocks, stubs;
        std::vector<const Module *> instances;
        for (const Module *module : part->getModules()) {
            const std::string name = module->getName();
            // These modules get nothing from this header, neither an instance nor a clock or
            // routing name.
            if (name == "GPIO" || name == "BOOTLOADER" || name == "LFXO" || name == "HFXO")
                continue;
            // A clock is named only when the module has an enable bit and is off at startup. A
            // text that switches on another clock finds no name for it here.
            if (module->getClockEnableBit() && !module->isEnabledAtStartup())
                clocks.insert("cmuClock_" + name);
            // Comes before the next check, because CMU, DBG and ETM have routing names although no
            // instance is written for them.
            routingNames(module);
            if (name == "CMU" || name == "DBG" || name == "ETM")
                continue;
            instances.push_back(module);
            if (hasStubHeader(module->getType()))
                stubs.insert(module->getType());
            else
                types.insert(module->getType());
        }
        for (const std::string &type : stubs) {
            std::string file = type;
            // Goes through unsigned char, since tolower is not defined for negative values.
            std::transform(file.begin(), file.end(), file.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            m_text += "#include \"qx_" + file + ".h\"\n";
        }
        // With ROUTE as the only member, a text that touches any other register of such a module
        // fails to compile.
        for (const std::string &type : types)
            m_text += "typedef struct\n{\n    __IO uint32_t ROUTE;\n} " + type + "_TypeDef;\n";
        // The addresses are made up, as the code is checked and not run. They only need to differ:
        // the first module gets 0x40010000, the next 0x40010400.
        unsigned address = 0x40010000u;
        for (const Module *module : instances) {
            char line[160];
            std::snprintf(line, sizeof line, "#define %s ((%s_TypeDef *)0x%08XUL)\n", module->getName().c_str(),
                          module->getType().c_str(), address);
            m_text += line;
            address += 0x400;
        }
        // The closing cmuClock_Count also keeps the enumeration valid for a part without any clock
        // to list, since C does not allow an empty one.
        m_text += "\ntypedef enum\n{\n";
        for (const std::string &clock : clocks)
            m_text += "    " + clock + ",\n";
        m_text += "    cmuClock_Count\n} CMU_Clock_TypeDef;\n\n";
        // The macro names carry the pin's index but not its port, so pins with the same index on
        // several ports need one set of names.
        for (const PartPin *pin : part->getPartPins()) {
            if (pin->isGpio())
                m_pinIndices.insert(pin->getPinIndex());
        }
        // Each pin has four bits, pins 0 to 7 in MODEL and the higher ones in MODEH. PUSHPULL on
        // pin 10 gives GPIO_P_MODEH_MODE10_PUSHPULL as (4UL << 8), from 4 * (10 % 8).
        for (int index : m_pinIndices) {
            const std::string half = index < 8 ? "MODEL" : "MODEH";
            for (const auto &mode : gpioModes)
                define("GPIO_P_" + half + "_MODE" + std::to_string(index) + "_" + mode.first,
                       "(" + std::to_string(mode.second) + "UL << " + std::to_string(4 * (index % 8)) + ")");
        }
        m_text += "\n#endif\n";
    }

    QByteArray bytes() const { return QByteArray::fromStdString(m_text); }

private:
    // The first value of a name stays and later ones are dropped. Several instances of a type
    // produce the same names, and a macro defined again with another value would draw a complaint
    // from the compiler.
    void define(const std::string &name, const std::string &value)
    {
        if (m_defined.insert(name).second)
            m_text += "#define " + name + " " + value + "\n";
    }

    // Writes the names for a module's location field and for its pin enable bits. They are built
    // from the type, so ACMP0 and ACMP1 share theirs. The compiler checks that a name exists, not
    // that its value is right, so the bit values are only plausible.
    void routingNames(const Module *module)
    {
        const std::string name = module->getName();
        // The debug and trace pins are routed through the GPIO register: location 1 of DBG becomes
        // GPIO_ROUTE_SWLOCATION_LOC1, while a location of ACMP0 starts with ACMP_ROUTE_LOCATION_.
        const bool gpioRouted = name == "DBG" || name == "ETM";
        const std::string type = gpioRouted ? std::string("GPIO") : module->getType();
        const std::string prefix = type + (name == "DBG"   ? "_ROUTE_SWLOCATION_"
                                           : name == "ETM" ? "_ROUTE_ETMLOCATION_"
                                                           : "_ROUTE_LOCATION_");
        // Shift and mask describe the same field, three bits from bit 8 on, and the LOC values
        // below use that shift too. A module without locations gets neither.
        if (!module->getPinConfigurations().empty()) {
            define("_" + prefix + "SHIFT", "8");
            define("_" + prefix + "MASK", "0x700UL");
        }
        for (const PinConfiguration *location : module->getPinConfigurations())
            define(prefix + "LOC" + std::to_string(location->getLocationValue()),
                   "(" + std::to_string(location->getLocationValue()) + "UL << 8)");
        // The external bus has enable bits for groups of signals, so the rule of one name per
        // signal below does not fit it.
        if (name == "EBI") {
            ebiNames(module);
            return;
        }
        // For these the location names are all; a pin enable bit in their text finds no macro
        // here.
        if (name == "LCD" || name.compare(0, 4, "PCNT") == 0)
            return;
        int bit = 0;
        for (const Signal *signal : module->getSignals()) {
            std::string signalName = signal->getName();
            // Analog signals get no enable bit. A text that writes one is meant to fail.
            if (signal->getType() == Signal::ANALOG)
                continue;
            // The two serial wire pins get no name under this rule either, so the debug module is
            // left with its other signals.
            if (module->isDebug() && (signalName == "SWDIO" || signalName == "SWCLK"))
                continue;
            // The clock outputs have another name in the register than in the catalogue: CLK0
            // leads to CMU_ROUTE_CLKOUT0PEN.
            if (name == "CMU" && signalName == "CLK0")
                signalName = "CLKOUT0";
            if (name == "CMU" && signalName == "CLK1")
                signalName = "CLKOUT1";
            std::string pinEnable = type + "_ROUTE_" + signalName + "PEN";
            // The comparator's output breaks the pattern too. The plain form ACMP_ROUTE_OUTPEN
            // must stay undefined, because the misspelling test uses it as its wrong name.
            if (pinEnable == "ACMP_ROUTE_OUTPEN")
                pinEnable = "ACMP_ROUTE_ACMPPEN";
            // The remainder keeps the bits below the location field at bit 8. From the ninth
            // signal on the values repeat, which does no harm to a check of names.
            define(pinEnable, "(0x1UL << " + std::to_string(bit++ % 8) + ")");
        }
    }

    // The external bus's bits that its signals can set.
    void ebiNames(const Module *module)
    {
        std::set<std::string> names;
        for (const Signal *signal : module->getSignals())
            names.insert(signal->getName());
        // True when the module has at least one of the listed signals.
        auto any = [&names](std::initializer_list<const char *> list) {
            return std::any_of(list.begin(), list.end(), [&names](const char *n) { return names.count(n) > 0; });
        };
        // One value serves all names, as only their existence is checked.
        const std::string bitValue = "(0x1UL << 1)";
        if (any({"CSTFT"}))
            define("EBI_ROUTE_CSTFTPEN", bitValue);
        if (any({"DTEN"}))
            define("EBI_ROUTE_DATAENPEN", bitValue);
        if (any({"HSNC", "VSNC", "DCLK"}))
            define("EBI_ROUTE_TFTPEN", bitValue);
        for (int index = 0; index <= 27; ++index) {
            // Room for the letter, two digits and the closing zero: A00 to A27.
            char signalName[4];
            std::snprintf(signalName, sizeof signalName, "A%02d", index);
            if (!names.count(signalName))
                continue;
            define("EBI_ROUTE_APEN_A" + std::to_string(std::max(index + 1, 5)), bitValue);
            // The lower bound moves in steps of eight, with the line rounded down: 8 to 15 give
            // ALB_A8, 16 to 23 ALB_A16 and 24 to 27 ALB_A24. Lines below 8 need no name here.
            if (index > 7)
                define("EBI_ROUTE_ALB_A" + std::to_string(index & ~7), bitValue);
        }
        if (any({"NANDREn", "NANDWEn"}))
            define("EBI_ROUTE_NANDPEN", bitValue);
        if (any({"BL0", "BL1"}))
            define("EBI_ROUTE_BLPEN", bitValue);
        for (const char *signalName : {"ARDY", "ALE", "CS3", "CS2", "CS1", "CS0"}) {
            if (names.count(signalName))
                define(std::string("EBI_ROUTE_") + signalName + "PEN", bitValue);
        }
        // Defined whatever signals the part has, unlike the names above.
        define("EBI_ROUTE_EBIPEN", bitValue);
    }

    std::string m_text;
    std::set<std::string> m_defined;
    std::set<int> m_pinIndices;
};

// A short write counts as a failure too. The file is closed on return, so the compiler can read it
// straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder per text, holding the text and the part's qx_part.h; returns the compiler arguments.
QStringList writeSource(const QTemporaryDir &folder, const QString &name, const QByteArray &code, const Part *part)
{
    // The header has the same name for every part, so each text needs a folder of its own for its
    // -I option to find the right one.
    const QString sourceFolder = folder.filePath(name);
    QDir().mkpath(sourceFolder);
    const QString source = sourceFolder + QStringLiteral("/startup.c");
    // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(writeFile(source, code));
    EXPECT_TRUE(writeFile(sourceFolder + QStringLiteral("/qx_part.h"), PartHeader(part).bytes()));
    return {QStringLiteral("-I") + sourceFolder, source};
}

TEST(GeneratedCode, EveryBuiltInPartWithEveryModuleOnPassesTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    // The folder is deleted with this object, so it has to live until the compiler is done.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto &parts = app_test::storage()->getParts();
    // With an empty catalogue the loop below would pass without checking anything.
    ASSERT_FALSE(parts.empty());
    // Parts that differ only in their name (the flash sizes of one part row) give the same text
    // apart from the header comment: one compiler run serves them all.
    QSet<QByteArray> seen;
    std::vector<QStringList> runs;
    std::vector<std::string> names;
    for (Part *part : parts) {
        const QByteArray code = generatedWithEverythingOn(part);
        ASSERT_TRUE(code.contains("void zKRaduvore_Init(void)")) << part->getName();
        const QByteArray name = QByteArray::fromStdString(part->getName());
        // The name is replaced in a copy, because replace works in place and the text that gets
        // compiled should keep the real one.
        if (seen.contains(QByteArray(code).replace(name, "PART")))
            continue;
        seen.insert(QByteArray(code).replace(name, "PART"));
        // runs and names grow together, so a result can be matched to its part by index.
        runs.push_back(writeSource(folder, QString::fromLatin1(name), code, part));
        names.push_back(part->getName());
    }
    const std::vector<target_compiler::Run> results = target_compiler::check(runs);
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].exitCode, 0) << names[i] << "\n" << results[i].output;
    // If all parts fell together as duplicates, a single run would pass for the whole catalogue;
    // this notices it.
    EXPECT_GT(results.size(), 1u);
    app_test::resetWindow();
}

const char kitPart[] = "UVK32KP840F32";

// The kit part with every module on, ACMP0 at a location that routes its output.
QByteArray kitPartText()
{
    // The text has to contain ACMP_ROUTE_ACMPPEN for one of the misspelling cases, and that takes
    // an output that is switched on and has a pin.
    Part *part = app_test::storage()->getPart(kitPart);
    generatedWithEverythingOn(part);
    ModuleConfig *acmp = window().chipConfig()->getModuleConfig("ACMP0");
    const Signal *out = acmp->getModule()->getSignal("OUT");
    // Not every location brings the output to a pin, so the first one that does is taken. The
    // signal is switched on afterwards, with the location in place.
    for (const PinConfiguration *location : acmp->getModule()->getPinConfigurations()) {
        if (location->getPartPin(out)) {
            acmp->setPinConfiguration(location);
            break;
        }
    }
    acmp->setSignalEnabled(out, true);
    return window().generateCode();
}

// The written form must occur in the generated text. The misspelled form can carry context such as
// "init." that the compiler does not repeat, so the identifier expected in its output is kept
// apart.
struct Misspelling
{
    const char *what;
    const char *written;
    const char *misspelled;
    // The identifier the compiler's complaint names.
    const char *name;
};

// Puts the text and one copy per case with the written name misspelled through the compiler: the text
// passes, each copy fails naming the misspelled identifier.
void expectMisspellingsFail(const QByteArray &text, Part *part, const std::vector<Misspelling> &cases)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The unchanged text goes first as a control: if it did not compile, the failures of the
    // copies would prove nothing.
    std::vector<QStringList> runs{writeSource(folder, QStringLiteral("as_written"), text, part)};
    for (size_t i = 0; i < cases.size(); ++i) {
        // Only the first occurrence is changed. The check after it catches a name that the
        // generator no longer writes, for which the copy would equal the original.
        const int at = text.indexOf(cases[i].written);
        ASSERT_GE(at, 0) << cases[i].what;
        QByteArray copy = text;
        copy.replace(at, int(std::strlen(cases[i].written)), cases[i].misspelled);
        runs.push_back(writeSource(folder, QStringLiteral("case%1").arg(i), copy, part));
    }
    const std::vector<target_compiler::Run> results = target_compiler::check(runs);
    // There is one result more than cases, so case i is found at i + 1.
    ASSERT_EQ(results.size(), cases.size() + 1);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].output;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NE(results[i + 1].exitCode, 0);
        // A failed run is not enough: the output has to name the identifier, or the copy could
        // have failed for some other reason.
        EXPECT_NE(results[i + 1].output.find(cases[i].name), std::string::npos) << results[i + 1].output;
    }
}

TEST(GeneratedCode, AMisspelledNameFailsTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    // The written forms of plain fields end in a space, so that they do not match the beginning of
    // a longer name.
    const std::vector<Misspelling> cases = {
        {"ACMP init field", "init.warmTime ", "init.warmtime ", "warmtime"},
        {"ACMP enumerator", "acmpHysteresisLevel5", "acmpHysteresisLvl5", "acmpHysteresisLvl5"},
        {"LCD field macro", "LCD_DISPCTRL_MUX_STATIC", "LCD_DISPCTRL_MUX_STATC", "LCD_DISPCTRL_MUX_STATC"},
        {"LCD register", "LCD->SEGEN", "LCD->SEGENA", "SEGENA"},
        {"ACMP routing bit", "ACMP_ROUTE_ACMPPEN", "ACMP_ROUTE_OUTPEN", "ACMP_ROUTE_OUTPEN"},
        {"LFXO drive field", "CMU_CTRL_LFXOBOOST_70PCENT", "CMU_CTRL_LFXOBOOST_70PCT", "CMU_CTRL_LFXOBOOST_70PCT"},
    };
    expectMisspellingsFail(kitPartText(), app_test::storage()->getPart(kitPart), cases);
    app_test::resetWindow();
}

// A part of the series with op-amps.
const char analogPart[] = "UVK32BP230F1024";

// The cast is not checked, so this is only for modules whose logic is a LogicAdaptor; the LCD has
// its own class and is fetched differently below. The result belongs to the project open now and
// is fetched again after each new one.
CustomModuleLogic *moduleLogic(const char *name)
{
    return static_cast<LogicAdaptor *>(customLogicFor(nullptr, window().chipConfig()->getModuleConfig(name)))
        ->getLogic();
}

// Sets the Parameter to its option at index % option count, or to the text given.
void choose(CustomModuleLogic *logic, const char *name, int index, const QString &text = QString())
{
    // Index 7 with three options picks option 1, so callers can pass a running number. A setting
    // without options needs the text, as the remainder by zero is undefined. A null text means
    // that the index counts, while an empty but non-null one would be set as it is.
    for (Parameter *p : logic->parameters()) {
        if (p->name() != QLatin1String(name))
            continue;
        p->setValue(text.isNull() ? p->options()[index % p->options().size()].value : text);
        return;
    }
    // An unknown name fails the test; otherwise a renamed setting would silently go untested.
    FAIL() << name;
}

// The ACMP editor with its channel group checked or not; the caller keeps it while generating.
QWidget *acmpEditor(const char *name, bool channelGroupChecked)
{
    // The widget has no parent here, so the caller has to delete it.
    QWidget *editor = customLogicFor(nullptr, window().chipConfig()->getModuleConfig(name))->createWidget();
    for (QGroupBox *box : editor->findChildren<QGroupBox *>()) {
        if (box->title() == QStringLiteral("Configure channel"))
            box->setChecked(channelGroupChecked);
    }
    return editor;
}

TEST(GeneratedCode, EveryAcmpOptionAndLcdChoicePassesTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Part *part = app_test::storage()->getPart(kitPart);
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("qx_part.h")), PartHeader(part).bytes()));
    // All rounds use the same part, so one header and one compiler run with many source files are
    // enough.
    QStringList arguments{QStringLiteral("-I") + folder.path()};

    const char *const voltages[] = {"vdd", "internalbooster", "externalvoltage"};
    const char *const multiplexings[] = {"static", "duplex", "triplex", "quadruplex"};
    // Every voltage reference and multiplexing choice with all, some and no groups checked; ACMP0
    // in normal mode, ACMP1 in capacitive-sense mode, their channel groups checked in turn, every
    // option of their settings met in some round.
    const int rounds = 36;
    // The count of 36 is 3 voltages times 4 multiplexings times 3 states of the groups. Round 17
    // has voltage 17 % 3 = 2, multiplexing 17 / 3 % 4 = 1 and group state 17 / 12 = 1: an external
    // voltage, duplex, and the even groups checked.
    for (int i = 0; i < rounds; ++i) {
        generatedWithEverythingOn(part);
        CustomModuleLogic *normal = moduleLogic("ACMP0");
        CustomModuleLogic *capsense = moduleLogic("ACMP1");
        choose(capsense, "mode", 0, QStringLiteral("capsense"));
        for (CustomModuleLogic *logic : {normal, capsense}) {
            for (const char *name : {"bias", "warmTime", "hysteresisLevel", "resistor", "inactiveValue"})
                choose(logic, name, i);
            // Halved because the channel groups follow the parity of i. Each selection is thus met
            // once with the group checked and once without, and the 36 rounds reach up to 18
            // options.
            choose(logic, "negSel", i / 2);
            choose(logic, "posSel", i / 2);
            // The two edges take turns, so exactly one of them is on in each round.
            choose(logic, "interruptOnFallingEdge", 0, QString::number(i % 2));
            choose(logic, "interruptOnRisingEdge", 0, QString::number((i + 1) % 2));
            choose(logic, "lowPowerReferenceEnabled", 0, QString::number(i / 2 % 2));
            // The remainder keeps the level between 0 and 63; these rounds use 0 to 35.
            choose(logic, "vddLevel", 0, QString::number(i % 64));
        }
        // Both editors are deleted at the end of the round, before the next one replaces the
        // project they were made for.
        std::unique_ptr<QWidget> normalEditor(acmpEditor("ACMP0", i % 2 == 0));
        std::unique_ptr<QWidget> capsenseEditor(acmpEditor("ACMP1", i % 2 == 1));

        auto *lcd =
            static_cast<CustomLogicLCD *>(customLogicFor(nullptr, window().chipConfig()->getModuleConfig("LCD")));
        lcd->m_voltageReference->setValue(voltages[i % 3]);
        lcd->m_multiplexing->setValue(multiplexings[i / 3 % 4]);
        for (CustomSetting *setting : lcd->getSettings()) {
            if (setting->id().compare(0, 5, "group") == 0) {
                // The number follows the five letters of "group", so "group12" gives 12.
                const int n = std::stoi(setting->id().substr(5));
                // Rounds 0 to 11 check every group, 12 to 23 the even ones and 24 to 35 none.
                setting->setValue(i / 12 == 0 || (i / 12 == 1 && n % 2 == 0) ? "1" : "0");
            }
        }

        const QByteArray code = window().generateCode();
        // These checks show that the choices reached the text: an editor without effect would
        // still leave code that compiles.
        EXPECT_EQ(code.contains("  ACMP_ChannelSet(ACMP0, "), i % 2 == 0) << i;
        EXPECT_EQ(code.contains("  ACMP_CapsenseChannelSet(ACMP1, "), i % 2 == 1) << i;
        // Expected up to round 23, as the last twelve rounds have no group checked.
        EXPECT_EQ(code.contains("LCD->SEGEN"), i / 12 < 2) << i;
        const QString source = folder.filePath(QStringLiteral("round%1.c").arg(i));
        ASSERT_TRUE(writeFile(source, code));
        arguments << source;
    }
    // The braces make one run of the whole list, so a single exit code stands for all 36 files.
    const std::vector<target_compiler::Run> results = target_compiler::check({arguments});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].output;
    app_test::resetWindow();
}

TEST(GeneratedCode, AMisspelledDacOrOpampNameFailsTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    const std::vector<Misspelling> cases = {
        {"DAC init field", "init.reference ", "init.refrence ", "refrence"},
        {"DAC channel field", "initChannel.enable ", "initChannel.enabled ", "enabled"},
        {"OPAMP init field", "init.hcmDisable ", "init.hcmDisabel ", "hcmDisabel"},
        {"OPAMP multiplexer register", "DAC0->OPA0MUX", "DAC0->OPA0MUXX", "OPA0MUXX"},
        {"OPAMP amplifier name", "DAC0, OPA2, ", "DAC0, OPAMP2_, ", "OPAMP2_"},
    };
    Part *part = app_test::storage()->getPart(analogPart);
    generatedWithEverythingOn(part);
    // One of the cases misspells initChannel.enable, so the text needs a channel that is switched
    // on.
    choose(moduleLogic("DAC0"), "ch1.enable", 0, QStringLiteral("1"));
    expectMisspellingsFail(window().generateCode(), part, cases);
    app_test::resetWindow();
}

// Works on the project open at the moment, so it has to come after generatedWithEverythingOn.
void setSignal(const char *module, const QString &signalName, bool on)
{
    ModuleConfig *config = window().chipConfig()->getModuleConfig(module);
    config->setSignalEnabled(config->getModule()->getSignal(signalName.toStdString()), on);
}

TEST(GeneratedCode, EveryDacAndOpampBodyFormPassesTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Part *part = app_test::storage()->getPart(analogPart);
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("qx_part.h")), PartHeader(part).bytes()));
    QStringList arguments{QStringLiteral("-I") + folder.path()};

    // Even rounds with DAC0 on: its body, and OPAMP0 and OPAMP1 as output-enable statements whose
    // main and alternative outputs take every mode word. Odd rounds with DAC0 off: the full
    // initialisation of OPAMP0 and OPAMP1. OPAMP2 is always fully initialised. Every option of
    // every setting is met in some round that writes it.
    const int rounds = 18;
    // Collects the forms seen over all rounds. Without it, settings that never led to some body
    // would go unnoticed, since the remaining code compiles as well.
    QSet<QString> forms;
    for (int i = 0; i < rounds; ++i) {
        // Two neighbouring rounds share r, so each combination is met once with DAC0 on and once
        // with it off: rounds 6 and 7 both have r = 3.
        const int r = i / 2;
        generatedWithEverythingOn(part);
        window().chipConfig()->getModuleConfig("DAC0")->setEnabled(i % 2 == 0);
        CustomModuleLogic *dac = moduleLogic("DAC0");
        for (const char *name : {"refresh", "reference", "outMode", "convMode", "prescale", "diff", "ch0.prsSel"})
            choose(dac, name, r);
        // Shifted by four against channel 0, so that the two channels together reach options 0 to
        // 12 while r only runs from 0 to 8.
        choose(dac, "ch1.prsSel", r + 4);
        choose(dac, "ch0ResetPre", 0, QString::number(r % 2));
        choose(dac, "outEnablePRS", 0, QString::number((r + 1) % 2));
        choose(dac, "sineEnable", 0, QString::number(r / 2 % 2));
        // The two channels follow different bits of r, so four successive values give neither, the
        // first, the second and both.
        choose(dac, "ch0.enable", 0, QString::number(r % 2));
        choose(dac, "ch1.enable", 0, QString::number(r / 2 % 2));
        choose(dac, "ch0.refreshEnable", 0, QString::number(r / 2 % 2));
        choose(dac, "ch1.refreshEnable", 0, QString::number(r % 2));
        for (int n = 0; n < 3; ++n) {
            const QByteArray module = "OPAMP" + QByteArray::number(n);
            CustomModuleLogic *opamp = moduleLogic(module.constData());
            // OPAMP2 is written in full in every round and can step with i. The other two are
            // written in full only in odd rounds, where i would skip every second option.
            const int index = n == 2 ? i : r;
            for (const char *name : {"posSel", "negSel", "outMode", "resSel", "resInMux"})
                choose(opamp, name, index + n);
            // The length of the name shifts the phase: nextOut has an odd number of letters and
            // the other three an even one, so it is on when they are off.
            for (const char *name : {"lpfPosPadDisable", "lpfNegPadDisable", "nextOut", "hcmDisable"})
                choose(opamp, name, 0, QString::number((index + std::strlen(name)) % 2));
            if (n == 2) {
                // Four successive rounds give all four combinations of the two outputs.
                setSignal(module, QStringLiteral("OUT2_0"), i % 2);
                setSignal(module, QStringLiteral("OUT2_1"), r % 2);
                continue;
            }
            // The main output follows the lowest bit of r and the alternatives the next one. So r
            // = 0 gives no output, 1 the main one, 2 the alternatives and 3 both, one for each of
            // the four mode words looked for below.
            setSignal(module, QStringLiteral("OUT%1").arg(n), r % 2);
            // Read as bits, 0x15 switches on alternatives 0, 2 and 4 for OPAMP0, and 0x0A
            // alternatives 1 and 3 for OPAMP1.
            const unsigned alternatives = r / 2 % 2 ? (n == 0 ? 0x15u : 0x0Au) : 0u;
            for (int k = 0; k < 5; ++k)
                setSignal(module, QStringLiteral("OUT%1ALT_%2").arg(n).arg(k), alternatives & (1u << k));
        }

        const QString code = QString::fromLatin1(window().generateCode());
        for (const char *form : {"OUTMODE_DISABLE;", "OUTMODE_MAIN;", "OUTMODE_ALT\n    | ", "OUTMODE_ALL\n    | ",
                                 "OPAMP_Enable(DAC0, OPA0, &init);", "OPAMP_Enable(DAC0, OPA1, &init);",
                                 "OPAMP_Enable(DAC0, OPA2, &init);", "OUTPEN_OUT0\n    | ", "  DAC_Init(DAC0, &init);",
                                 "  initChannel.enable        = 1;", "  initChannel.prsSel        = "}) {
            if (code.contains(QLatin1String(form)))
                forms.insert(QLatin1String(form));
        }
        const QString source = folder.filePath(QStringLiteral("round%1.c").arg(i));
        ASSERT_TRUE(writeFile(source, code.toLatin1()));
        arguments << source;
    }
    // The number is the length of the list above and has to change with it. On a failure the
    // message shows the forms that were found.
    EXPECT_EQ(forms.size(), 11) << QStringList(forms.values()).join(QStringLiteral(", ")).toStdString();
    const std::vector<target_compiler::Run> results = target_compiler::check({arguments});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].output;
    app_test::resetWindow();
}

// The ADC panel with both mode boxes checked and channels 0, 1, 2, 4 and 6 switched on; the caller
// keeps it while generating.
QWidget *adcPanelWithBothModes()
{
    // The channels are switched on before the panel is made. Channels 0 and 1 form the pair behind
    // ADC_SCANCTRL_INPUTMASK_CH0CH1, which the test for all options looks for.
    for (int n : {0, 1, 2, 4, 6})
        setSignal("ADC0", QStringLiteral("CH%1").arg(n), true);
    QWidget *panel = customLogicFor(nullptr, window().chipConfig()->getModuleConfig("ADC0"))->createWidget();
    for (QGroupBox *box : panel->findChildren<QGroupBox *>()) {
        if (box->isCheckable())
            box->setChecked(true);
    }
    return panel;
}

// Rounds over a KP and a BP part that together write every option of the RTC, ADC, USART, VCMP and
// WDOG settings: both ADC modes, single and differential inputs, USART sync and async.
std::vector<QByteArray> peripheralRounds(const char *partName, int rounds)
{
    std::vector<QByteArray> texts;
    for (int i = 0; i < rounds; ++i) {
        generatedWithEverythingOn(app_test::storage()->getPart(partName));
        for (const char *module : {"ADC0", "RTC", "VCMP", "WDOG", "USART0", "USART1", "USART2"}) {
            const auto &modules = window().chipConfig()->getPart()->getModules();
            // Not every part has all of these modules, and one that is absent is passed over.
            if (std::none_of(modules.begin(), modules.end(),
                             [module](const Module *m) { return m->getName() == module; }))
                continue;
            CustomModuleLogic *logic = moduleLogic(module);
            // Settings with options step through them, switches without options alternate, and the
            // rest keep their defaults.
            for (Parameter *p : logic->parameters()) {
                if (!p->options().isEmpty())
                    choose(logic, p->name().toLatin1().constData(), i);
                else if (p->type() == QLatin1String("bool"))
                    p->setValue(QString::number(i % 2));
            }
            // Replaces the mode set in the loop above. The digit's character code goes into the
            // index, so neighbouring instances differ within a round: with two options, round 0
            // gives USART0 48 % 2 = 0 and USART1 49 % 2 = 1.
            if (std::string(module).compare(0, 5, "USART") == 0)
                choose(logic, "mode", module[5] + i);
        }
        // Made after the settings are chosen and kept alive while the text is generated; it goes
        // at the end of the round.
        std::unique_ptr<QWidget> adcPanel(adcPanelWithBothModes());
        texts.push_back(window().generateCode());
    }
    return texts;
}

TEST(GeneratedCode, EveryPeripheralOptionPassesTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One compiler run per part, with its own qx_part.h.
    std::vector<QStringList> runs;
    // The texts of both parts joined, so that a form counts as met whichever part and round wrote
    // it.
    QByteArray all;
    for (const auto &[partName, rounds] : {std::pair<const char *, int>{kitPart, 16}, {analogPart, 64}}) {
        // The files of both parts are called round0.c and so on, so they need separate folders.
        const QString partFolder = folder.filePath(QLatin1String(partName));
        QDir().mkpath(partFolder);
        ASSERT_TRUE(writeFile(partFolder + QStringLiteral("/qx_part.h"),
                              PartHeader(app_test::storage()->getPart(partName)).bytes()));
        QStringList run{QStringLiteral("-I") + partFolder};
        const std::vector<QByteArray> texts = peripheralRounds(partName, rounds);
        for (size_t i = 0; i < texts.size(); ++i) {
            run << partFolder + QStringLiteral("/round%1.c").arg(i);
            ASSERT_TRUE(writeFile(run.last(), texts[i]));
            all += texts[i];
        }
        runs.push_back(run);
    }
    // Makes sure that the rounds really reached both ADC input kinds and both USART modes, which a
    // clean compile alone would not show.
    for (const char *form : {"initSingle.diff       = 1;", "initSingle.diff       = 0;", "initScan.diff       = 1;",
                             "initScan.diff       = 0;", "USART_InitSync(USART0", "USART_InitAsync(USART0",
                             "ADC_SCANCTRL_INPUTMASK_CH0CH1", "ADC_SCANCTRL_INPUTMASK_CH2\n    | "})
        EXPECT_TRUE(all.contains(form)) << form;
    const std::vector<target_compiler::Run> results = target_compiler::check(runs);
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].exitCode, 0) << i << "\n" << results[i].output;
    app_test::resetWindow();
}

TEST(GeneratedCode, AMisspelledPeripheralFieldFailsTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    const std::vector<Misspelling> cases = {
        {"ADC field", "initSingle.acqTime ", "initSingle.acqtime ", "acqtime"},
        {"RTC field", "init.comp0Top ", "init.comp0top ", "comp0top"},
        {"USART field", "init.oversampling ", "init.overSampling ", "overSampling"},
        {"VCMP field", "init.lowPowerRef ", "init.lowPowerRefs ", "lowPowerRefs"},
        {"WDOG field", "init.swoscBlock ", "init.swOscBlock ", "swOscBlock"},
    };
    Part *part = app_test::storage()->getPart(analogPart);
    generatedWithEverythingOn(part);
    // The misspelled ADC field is part of the single conversion's set-up, so the mode boxes have
    // to be checked when the text is generated.
    std::unique_ptr<QWidget> adcPanel(adcPanelWithBothModes());
    expectMisspellingsFail(window().generateCode(), part, cases);
    // Deleted by hand, so that the panel is gone before resetWindow drops the project it was made
    // for.
    adcPanel.reset();
    app_test::resetWindow();
}

// Each drive setting of the oscillator data as the clock section would write it when the crystal
// is judged unsafe: the header, both note lines and the setting's statements.
TEST(GeneratedCode, EveryOscillatorDriveSettingPassesTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("qx_part.h")),
                          PartHeader(app_test::storage()->getPart(kitPart)).bytes()));
    const OscillatorLoader loader(QStringLiteral(":/configuration/xodata.xml"));
    QByteArray source = "#include \"qx_cmu.h\"\n";
    int settings = 0;
    for (const Oscillator *oscillator : loader.oscillators()) {
        for (const GmConfig *setting : oscillator->gmProg()->configs()) {
            // Each setting gets a numbered function of its own, since statements cannot stand
            // outside one in C and the names must not clash.
            source += "\nvoid drive" + QByteArray::number(++settings) + "(void)\n{\n";
            source += "/* " + oscillator->name().left(4).toLatin1() + " setup */\n";
            source += "/* Note: This configuration is potentially unsafe. */\n/* Examine your crystal settings. */\n";
            source += setting->code().toLatin1() + "\n}\n";
        }
    }
    // If the data failed to load, the source would be all but empty and would compile. The number
    // has to follow any change to the data.
    EXPECT_EQ(settings, 20);
    const QString path = folder.filePath(QStringLiteral("drive.c"));
    ASSERT_TRUE(writeFile(path, source));
    const std::vector<target_compiler::Run> results =
        target_compiler::check({{QStringLiteral("-I") + folder.path(), path}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].output << source.constData();
}

TEST(GeneratedCode, CollectionsBetweenBuildingAndPrintingChangeNothing)
{
    for (Part *part : app_test::storage()->getParts()) {
        // The expected text comes from the same open project that the tree below is built from, so
        // a difference can only arise between building and printing.
        const QByteArray expected = generatedWithEverythingOn(part);
        // The tree is reached from this local variable, and the collector scans the stack. A node
        // whose only pointer lay in memory the collector does not scan would be freed by the
        // collections that follow.
        const CCode *root = InitCodeGenerator().generate(window().chipConfig());
        // Garbage of the tree's own kind, so that wrongly freed nodes would be reused at once.
        for (int round = 0; round < 3; ++round) {
            // Collecting comes first, so that the thousand new nodes can land in whatever was
            // freed and spoil its content before it is printed.
            GC_gcollect();
            for (int i = 0; i < 1000; ++i)
                (void)new CHardCode("garbage that takes the place of freed nodes");
        }
        GC_gcollect();
        std::ostringstream text;
        root->print(text, -1);
        EXPECT_EQ(QByteArray::fromStdString(text.str()), expected) << part->getName();
    }
    app_test::resetWindow();
}

} // namespace
