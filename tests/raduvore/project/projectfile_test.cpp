// Saving and loading project files: round trip, older layouts and their upgrade, damaged files.

#include "programrun.h"
#include "project_catalogue.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/project/projectfile_p.h"
#include "util/exceptions.h"
#include "util/fileutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace chip_config;
using project_catalogue::pinNamed;

namespace {
// While set, renaming a file fails as on a file system that refuses it.
bool failRename = false;
} // namespace

// Every rename of this process, the one that commits a saved file included, comes here first.
extern "C" int rename(const char *from, const char *to) noexcept
{
    // Fails without touching either file and sets errno, as the real call does, so that the caller
    // can report a reason after "due to".
    if (failRename) {
        errno = EACCES;
        return -1;
    }
    using Rename = int (*)(const char *, const char *);
    // RTLD_NEXT finds the definition that comes after this one in the search order, normally the C
    // library's. Calling rename by name here would call this function again without end. The
    // lookup is done once and kept.
    static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}

namespace {

const QString fixtureDir = QStringLiteral(PROJECT_FIXTURE_DIR);

std::string fixture(const char *name) { return util::readFile(fixtureDir + QLatin1Char('/') + QLatin1String(name)); }

// Changes the first occurrence only, so callers pass enough surrounding text to hit the right
// element. A missing text throws: otherwise a changed fixture would leave the input as it was, and
// a damage case would test the sound file.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("fixture lacks " + from);
    return text.replace(at, from.size(), to);
}

// Gives each case a temporary folder of its own, the shared catalogue part and helpers that turn a
// load into either a project or the text of its failure.
class ProjectFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_part = project_catalogue::part();
        // A fatal failure in SetUp keeps the test body from running, so no case writes into a
        // folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
    }

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QString write(const char *name, const std::string &text) const
    {
        const QString file = path(name);
        util::writeFile(file, text);
        return file;
    }

    // loadChipConfig returns a plain pointer that the caller has to delete; the unique_ptr takes
    // it over at once.
    std::unique_ptr<ChipConfig> load(const QString &file) { return std::unique_ptr<ChipConfig>(loadChipConfig(file)); }

    // Returns the error text, or "no error" when the file loads. Only util::IOException is caught:
    // an exception of another type leaves the helper and fails the test, which is how the cases
    // check that every fault arrives as an IOException.
    std::string loadFailure(const QString &file)
    {
        try {
            load(file);
        } catch (const util::IOException &e) {
            return e.what();
        }
        return "no error";
    }

    // The start of the message for a file that was opened but could not be turned into a project.
    // A file that cannot be opened has a different text, see MissingFileKeepsTheReadFileMessage.
    static std::string failedPrefix(const QString &file)
    {
        return "IOException: Loading file " + file.toStdString() + " failed: ";
    }

    static std::vector<std::string> moduleNames(const ChipConfig &project)
    {
        std::vector<std::string> result;
        for (const ModuleConfig *config : project.getModuleConfigs())
            result.push_back(config->getModule()->getName());
        return result;
    }

    // Everything a project file keeps, compared field by field.
    static void expectSameProject(const ChipConfig &a, const ChipConfig &b)
    {
        EXPECT_EQ(a.getName(), b.getName());
        // Parts, modules, pins and states are compared as pointers, which works because both
        // projects refer to the same installed catalogue.
        EXPECT_EQ(a.getPart(), b.getPart());
        // Fatal, because the loop indexes both lists with one counter and would run past the end
        // of a shorter one. It returns from this helper only, not from the calling test.
        ASSERT_EQ(a.getModuleConfigs().size(), b.getModuleConfigs().size());
        for (int i = 0; i < a.getModuleConfigs().size(); ++i) {
            const ModuleConfig *x = a.getModuleConfigs()[i];
            const ModuleConfig *y = b.getModuleConfigs()[i];
            // The signals controlled by logic are not compared, since a project file does not keep
            // them.
            EXPECT_EQ(x->getModule(), y->getModule());
            EXPECT_EQ(x->isEnabled(), y->isEnabled());
            EXPECT_EQ(x->getLocation(), y->getLocation());
            EXPECT_EQ(x->getSignalsWithEnableInvertedFromDefault(), y->getSignalsWithEnableInvertedFromDefault());
            EXPECT_EQ(x->getCustomKeyValueStore(), y->getCustomKeyValueStore());
        }
        ASSERT_EQ(a.getPinConfigs().size(), b.getPinConfigs().size());
        for (int i = 0; i < a.getPinConfigs().size(); ++i) {
            EXPECT_EQ(a.getPinConfigs()[i]->getPartPin(), b.getPinConfigs()[i]->getPartPin());
            EXPECT_EQ(a.getPinConfigs()[i]->getPinConfigState(), b.getPinConfigs()[i]->getPinConfigState());
        }
    }

    Part *m_part = nullptr;
    // Removes the folder and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

using NameSet = ModuleConfig::NameSet;
using Store = ModuleConfig::KeyValueStore;

TEST_F(ProjectFileTest, EditedProjectReadsBackEqualAndSavesByteIdentical)
{
    // The name holds each character that XML treats specially, so it comes back unchanged only if
    // it is escaped on writing and unescaped on reading.
    ChipConfig project("Mine <&> \"quoted\" 'x'", m_part);
    ModuleConfig *usart = project.getModuleConfig(std::string("USART1"));
    usart->setEnabled(true);
    usart->setPinConfiguration(m_part->getModule("USART1")->getPinConfiguration(2));
    usart->setSignalEnabled(m_part->getModule("USART1")->getSignal("RX"), false);
    usart->setSignalEnabled(m_part->getModule("USART1")->getSignal("CS"), true);
    usart->setCustomValue("baudRate", "115200");
    usart->setCustomValue("text", "a < b && c > \"d\"");
    usart->setCustomValue("spaces", "  two  words\t");
    // Single bytes above 0x7F that do not form valid UTF-8; they have to come back byte for byte.
    usart->setCustomValue("latin1", "caf\xe9 \xb5s");
    // Asking for a key that is not there adds it with an empty value, so the read alone changes
    // what is saved: the store expected below holds onlyRead with "".
    usart->getCustomValue("onlyRead");
    // This mark is not saved, so the loaded configurations are expected to have none.
    usart->setSignalControlledByLogic(m_part->getModule("USART1")->getSignal("TX"), true);
    project.getModuleConfig(std::string("DBG"))->setEnabled(false);
    project.getModuleConfig(std::string("PCNT0"))
        ->setPinConfiguration(m_part->getModule("PCNT0")->getPinConfiguration(0));
    project.getPinConfig(pinNamed("PC0"))->setPinConfigState(PinConfigState::getByKey("4-2"));
    project.getPinConfig(pinNamed("PA10"))->setPinConfigState(PinConfigState::getByKey("0-1"));

    const QString first = path("first.zdc");
    saveChipConfig(first, &project);
    std::unique_ptr<ChipConfig> loaded = load(first);
    expectSameProject(project, *loaded);
    for (const ModuleConfig *config : loaded->getModuleConfigs()) {
        EXPECT_TRUE(config->getSignalsControlledByLogic().empty());
        // A loaded configuration must be a child of the project, because Qt deletes children with
        // their parent and nothing else here deletes them.
        EXPECT_EQ(config->parent(), loaded.get());
    }
    for (const PinConfig *config : loaded->getPinConfigs())
        EXPECT_EQ(config->parent(), loaded.get());
    EXPECT_EQ(loaded->getModuleConfig(std::string("USART1"))->getCustomKeyValueStore(),
              Store({{"baudRate", "115200"},
                     {"latin1", "caf\xe9 \xb5s"},
                     {"onlyRead", ""},
                     {"spaces", "  two  words\t"},
                     {"text", "a < b && c > \"d\""}}));
    // A child count equal to the list's size shows that loading left no extra configuration object
    // attached to the project.
    EXPECT_EQ(loaded->findChildren<ModuleConfig *>().size(), loaded->getModuleConfigs().size());
    EXPECT_EQ(loaded->findChildren<PinConfig *>().size(), loaded->getPinConfigs().size());

    const QString second = path("second.zdc");
    saveChipConfig(second, loaded.get());
    // Saving what was loaded must give the same bytes, so the order of the entries and their
    // formatting may not depend on how the project came about.
    EXPECT_EQ(util::readFile(first), util::readFile(second));
}

TEST_F(ProjectFileTest, FileLayoutFollowsTheArchiveWithItsElementNames)
{
    ChipConfig project("Layout", m_part);
    project.getModuleConfig(std::string("USART1"))->getCustomValue("onlyRead");
    const QString file = path("layout.zdc");
    saveChipConfig(file, &project);
    const std::string text = util::readFile(file);
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with the XML declaration.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<boost_serialization signature=\"serialization::archive\""), std::string::npos);
    // Pins the exact text that existing readers rely on: class numbers 0, 1 and 2 in the order of
    // first appearance, object numbers for the tracked objects, and a count of 14 because a new
    // project has a configuration for each of the part's 14 modules.
    EXPECT_NE(text.find("<chipConfigPtr class_id=\"0\" tracking_level=\"1\" version=\"1\" object_id=\"_0\">\n"
                        "\t<name>Layout</name>\n\t<partName>UVK32CP210F32</partName>\n"
                        "\t<moduleConfigs class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
                        "\t\t<count>14</count>\n\t\t<item_version>0</item_version>\n"
                        "\t\t<item class_id=\"2\" tracking_level=\"1\" version=\"0\" object_id=\"_1\">\n"
                        "\t\t\t<uniqueModuleId>UVK32CP210F32@ACMP0</uniqueModuleId>\n"),
              std::string::npos);
    EXPECT_NE(text.find("<first>onlyRead</first>\n\t\t\t\t\t<second></second>"), std::string::npos);
    // A pin without a chosen state is written with an empty key. Its id is made of the part, the
    // package and the pin number.
    EXPECT_NE(
        text.find("<uniquePinId>UVK32CP210F32@QFN32@1</uniquePinId>\n\t\t\t<pinConfigStateKey></pinConfigStateKey>"),
        std::string::npos);
    EXPECT_EQ(text.find("signalsControlledByLogic"), std::string::npos);
    EXPECT_NE(text.find("</pinConfigs>\n</chipConfigPtr>\n</boost_serialization>\n"), std::string::npos);
}

TEST_F(ProjectFileTest, CurrentLayoutReadsConfigurationsAndCompletesMissingModules)
{
    std::unique_ptr<ChipConfig> project = load(fixtureDir + QStringLiteral("/current-small.zdc"));
    EXPECT_EQ(project->getName(), "Small & simple");
    EXPECT_EQ(project->getPart(), m_part);
    // USART1 and I2C0 from the file, then a default configuration for each other module in part order.
    EXPECT_EQ(moduleNames(*project),
              std::vector<std::string>({"USART1", "I2C0", "ACMP0", "CMU", "DBG", "DMA", "GPIO", "LETIMER0", "OPAMP0",
                                        "OPAMP1", "OPAMP2", "PCNT0", "TIMER0", "WDOG"}));
    const ModuleConfig *usart = project->getModuleConfigs()[0];
    EXPECT_TRUE(usart->isEnabled());
    EXPECT_EQ(usart->getLocation(), 2);
    EXPECT_EQ(usart->getSignalsWithEnableInvertedFromDefault(), NameSet({"CLK"}));
    EXPECT_EQ(usart->getCustomKeyValueStore(), Store({{"baud", "9600"}, {"parity", ""}}));
    EXPECT_FALSE(project->getModuleConfigs()[1]->isEnabled());
    EXPECT_EQ(project->getModuleConfigs()[1]->getLocation(), 1);
    // CMU is not in the file. Its configuration comes from the defaults, which have CMU enabled,
    // and PCNT0 below likewise gets location 2, the first one the catalogue lists for it, not the
    // lowest.
    EXPECT_TRUE(project->getModuleConfig(std::string("CMU"))->isEnabled());
    EXPECT_EQ(project->getModuleConfig(std::string("PCNT0"))->getLocation(), 2);
    // Missing pin configurations are not added.
    ASSERT_EQ(project->getPinConfigs().size(), 2);
    EXPECT_EQ(project->getPinConfigs()[0]->getPartPin(), pinNamed("PC0"));
    EXPECT_EQ(project->getPinConfigs()[0]->getPinConfigState(), PinConfigState::getByKey("4-2"));
    EXPECT_EQ(project->getPinConfigs()[1]->getPartPin(), pinNamed("PB7"));
    EXPECT_EQ(project->getPinConfigs()[1]->getPinConfigState(), nullptr);
}

TEST_F(ProjectFileTest, VersionZeroMovesOpampOutputsAndEnablesGpioForConfiguredPins)
{
    std::unique_ptr<ChipConfig> project = load(fixtureDir + QStringLiteral("/v0-upgrade.zdc"));
    // OPAMP1 was at location 3 with OUT1ALT, OPAMP2 at 1 with OUT2, OPAMP0 at 2 without its entry.
    const ModuleConfig *opamp0 = project->getModuleConfig(std::string("OPAMP0"));
    const ModuleConfig *opamp1 = project->getModuleConfig(std::string("OPAMP1"));
    const ModuleConfig *opamp2 = project->getModuleConfig(std::string("OPAMP2"));
    // The upgrade moves the old location number into the signal name and sets the location to 0:
    // location 3 with OUT1ALT becomes OUT1ALT_3, and location 1 with OUT2 becomes OUT2_1. OPAMP0
    // had no such entry, so only its location changes and its set stays empty.
    EXPECT_EQ(opamp0->getLocation(), 0);
    EXPECT_TRUE(opamp0->getSignalsWithEnableInvertedFromDefault().empty());
    EXPECT_EQ(opamp1->getLocation(), 0);
    EXPECT_EQ(opamp1->getSignalsWithEnableInvertedFromDefault(), NameSet({"OUT1ALT_3"}));
    EXPECT_EQ(opamp2->getLocation(), 0);
    EXPECT_EQ(opamp2->getSignalsWithEnableInvertedFromDefault(), NameSet({"OUT2_1"}));
    // PB7 (push-pull) and PB8 (pull-up) carry no signal and get their GPIO signal; PC0 carries TX.
    const ModuleConfig *gpio = project->getModuleConfig(std::string("GPIO"));
    EXPECT_TRUE(gpio->isEnabled());
    EXPECT_EQ(gpio->getSignalsWithEnableInvertedFromDefault(), NameSet({"PB7", "PB8"}));
    // The file lacks the GPIO configuration: the default one appended in part order is upgraded.
    EXPECT_EQ(moduleNames(*project)[8], "GPIO");
    EXPECT_EQ(project->getPinConfigs().size(), 4);
    EXPECT_EQ(project->getModuleConfig(std::string("USART1"))->getCustomKeyValueStore(), Store({{"note", "v0"}}));
}

TEST_F(ProjectFileTest, VersionOneOfTheSameContentReadsWithoutChange)
{
    std::unique_ptr<ChipConfig> project = load(fixtureDir + QStringLiteral("/v1-no-upgrade.zdc"));
    // With class version 1 the upgrade does not run, so the names stay as they are in the file.
    // The catalogue has no signal OUT1ALT or OUT2, which shows that loading does not check these
    // names against the module.
    EXPECT_EQ(project->getModuleConfig(std::string("OPAMP1"))->getSignalsWithEnableInvertedFromDefault(),
              NameSet({"OUT1ALT"}));
    EXPECT_EQ(project->getModuleConfig(std::string("OPAMP2"))->getSignalsWithEnableInvertedFromDefault(),
              NameSet({"OUT2"}));
    const ModuleConfig *gpio = project->getModuleConfig(std::string("GPIO"));
    // PB7 has a state and would have enabled the GPIO module in a version 0 file; here the module
    // stays off.
    EXPECT_FALSE(gpio->isEnabled());
    EXPECT_TRUE(gpio->getSignalsWithEnableInvertedFromDefault().empty());
    EXPECT_EQ(project->getPinConfig(pinNamed("PB7"))->getPinConfigState(), PinConfigState::getByKey("4-2"));
}

// The version 0 upgrade looks for a GPIO signal with the name of each configured pin that carries
// no signal. VDD_0 has none, and the catalogue's exception has to arrive wrapped in the
// IOException of the load.
TEST_F(ProjectFileTest, VersionZeroPinWithoutGpioSignalFailsWithTheCatalogueError)
{
    const QString file = fixtureDir + QStringLiteral("/v0-pin-without-gpio-signal.zdc");
    EXPECT_EQ(loadFailure(file),
              failedPrefix(file) +
                  "IllegalArgumentException: No signal by name VDD_0 in module GPIO part UVK32CP210F32");
}

TEST_F(ProjectFileTest, MissingFileKeepsTheReadFileMessage)
{
    const QString file = path("absent.zdc");
    const std::string message = loadFailure(file);
    // The reason after "due to" comes from the system and can vary, so only the text before it is
    // compared, and the length check then makes sure that some reason follows.
    const std::string prefix = "IOException: Could not open file " + file.toStdString() + " due to ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_GT(message.size(), prefix.size());
}

TEST_F(ProjectFileTest, SavingIntoAMissingFolderFailsAndChangesNothing)
{
    ChipConfig project("Nowhere", m_part);
    const QString file = path("missing/folder/p.zdc");
    try {
        saveChipConfig(file, &project);
        FAIL() << "no error";
    } catch (const util::IOException &e) {
        // The text differs from the one for reading by the colon after "file".
        const std::string prefix = "IOException: Could not open file: " + file.toStdString() + " due to ";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(project.getModuleConfigs().size(), int(m_part->getModules().size()));
}

TEST_F(ProjectFileTest, RepeatedKeyKeepsItsFirstValue)
{
    const std::string sound = fixture("current-small.zdc");
    // The inner call raises the entry count from 2 to 3, and the class_id in its search text ties
    // the change to the key-value store instead of another list of two. The outer call puts a
    // second baud entry before parity, so the count and the items agree and only the repeated key
    // is out of the ordinary. The first value, 9600, must win over 115200.
    const std::string text = replaced(
        replaced(sound, "<count>2</count>\n\t\t\t\t<item_version>0</item_version>\n\t\t\t\t<item class_id=\"5\"",
                 "<count>3</count>\n\t\t\t\t<item_version>0</item_version>\n\t\t\t\t<item class_id=\"5\""),
        "<first>parity</first>",
        "<first>baud</first>\n\t\t\t\t\t<second>115200</second>\n\t\t\t\t</item>\n"
        "\t\t\t\t<item>\n\t\t\t\t\t<first>parity</first>");
    std::unique_ptr<ChipConfig> project = load(write("repeated.zdc", text));
    EXPECT_EQ(project->getModuleConfig(std::string("USART1"))->getCustomKeyValueStore(),
              Store({{"baud", "9600"}, {"parity", ""}}));
}

// A file cut short, empty or holding only the archive's header: the message says so, with the
// file's name, and carries no system error text.
TEST_F(ProjectFileTest, FileThatEndsEarlySaysSo)
{
    const std::string sound = fixture("current-small.zdc");
    const std::size_t header = sound.find("<chipConfigPtr");
    ASSERT_NE(header, std::string::npos);
    const std::size_t rootEnd = sound.find("</chipConfigPtr>");
    // Hand-picked cuts: after the first character, within the XML declaration, around the start of
    // the root element, inside its start tag, inside a list item, inside an end tag and just
    // before the root's end tag.
    std::vector<std::size_t> offsets{
        1,          20, header - 1, header, header + 10, sound.find("<item>CLK"), sound.find("</moduleConfigs>") + 3,
        rootEnd - 1};
    // Adds a cut every 97 characters so that the ends fall at many different places within tags
    // and values. The loop stops before the root's end tag because a file that holds this tag
    // completely is accepted.
    for (std::size_t offset = header + 37; offset < rootEnd; offset += 97)
        offsets.push_back(offset);
    for (const std::size_t offset : offsets) {
        const QString file = write("cut.zdc", sound.substr(0, offset));
        const std::string message = loadFailure(file);
        const std::string expected = failedPrefix(file) + "The file ends early, in line ";
        EXPECT_EQ(message.substr(0, expected.size()), expected) << "cut at " << offset << ": " << message;
        EXPECT_EQ(message.find("No such file"), std::string::npos) << message;
    }
}

TEST_F(ProjectFileTest, EmptyAndHeaderOnlyFilesSaySo)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                               "<!DOCTYPE boost_serialization>\n"
                               "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n";
    struct Case
    {
        const char *name;
        std::string text;
        std::string cause;
    };
    for (const Case &c : {Case{"empty.zdc", "", "The file is empty"}, Case{"blank.zdc", " \n\t\n", "The file is empty"},
                          Case{"declaration.zdc", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n",
                               "The file ends early, in line 1"},
                          Case{"header.zdc", header, "The file ends early, in line 3"},
                          Case{"text.zdc", "this is not a project\n", "The file is not an XML project file"}}) {
        const QString file = write(c.name, c.text);
        EXPECT_EQ(loadFailure(file), failedPrefix(file) + c.cause) << c.name;
    }
}

TEST_F(ProjectFileTest, ValueThatCannotBeReadNamesItsLine)
{
    const std::string text = replaced(fixture("current-small.zdc"), "<enabled>1</enabled>", "<enabled>yes</enabled>");
    const QString file = write("value.zdc", text);
    // The line number is one more than the line breaks before the damaged element. It is computed
    // on the changed text, so the case keeps working when lines are added to the fixture above
    // that element.
    const std::size_t line = 1 + std::size_t(std::count(text.begin(), text.begin() + text.find("<enabled>yes"), '\n'));
    EXPECT_EQ(loadFailure(file), failedPrefix(file) + "A value cannot be read, in line " + std::to_string(line));
}

// A project of the largest size the part allows (a configuration for each module and each pin)
// with long settings: reading grows its room by doubling and looks each listed item up once.
TEST_F(ProjectFileTest, LoadingCostIsLinearInTheItems)
{
    ChipConfig project("Large", m_part);
    ModuleConfig *usart = project.getModuleConfig(std::string("USART1"));
    const int keys = 20000;
    // These entries make the text long but are not listed items: the counts checked below cover
    // modules and pins only.
    for (int i = 0; i < keys; ++i)
        usart->setCustomValue("key" + std::to_string(i), std::to_string(i));
    // Makes the text of the file without writing one. The name passed to loadChipConfigText
    // appears only in its messages.
    const std::string text = projectFileText(&project);

    LoadCounts counts;
    std::unique_ptr<ChipConfig> loaded(loadChipConfigText(text, QStringLiteral("large.zdc"), &counts));
    EXPECT_EQ(loaded->getModuleConfig(std::string("USART1"))->getCustomKeyValueStore().size(), std::size_t(keys));
    const std::size_t items = m_part->getModules().size() + m_part->getPartPins().size();
    // Equal counts mean one lookup for each item. A search that went through the earlier items
    // again would make the lookups grow with the square of the list.
    EXPECT_EQ(counts.listedItems, items);
    EXPECT_EQ(counts.listLookups, items);
    // The project and each configuration were constructed.
    const double objects = double(items + 1);
    // At least one reallocation shows that the counter works and that the room does grow;
    // otherwise the upper limit would hold for a counter that stays at 0.
    EXPECT_GE(counts.reallocations, 1u);
    // Doubling needs about log2(n) steps, and the factor 2 leaves some slack. For example, 47
    // items make 48 objects, the limit is 2 * 5.58 = 11.2, and up to 11 reallocations pass.
    // Growing by a fixed amount would exceed it as the part gets larger.
    EXPECT_LE(double(counts.reallocations), 2 * std::log2(objects)) << counts.reallocations;

    // One configuration more than the part has modules is refused before any item is made.
    ChipConfig small("Small", m_part);
    std::string longer = projectFileText(&small);
    const std::string count = "<count>" + std::to_string(m_part->getModules().size()) + "</count>";
    // The list of modules is the first in the file, so the first matching count is the right one:
    // 14 becomes 15 here while the items stay as they were.
    longer = replaced(longer, count, "<count>" + std::to_string(m_part->getModules().size() + 1) + "</count>");
    try {
        // The unnamed unique_ptr deletes the project in case the load wrongly succeeds.
        std::unique_ptr<ChipConfig>(loadChipConfigText(longer, QStringLiteral("longer.zdc"), &counts));
        ADD_FAILURE() << "no error";
    } catch (const util::IOException &e) {
        EXPECT_EQ(std::string(e.what()),
                  "IOException: Loading file longer.zdc failed: IllegalArgumentException: The file lists " +
                      std::to_string(m_part->getModules().size() + 1) + " module configurations, more than the " +
                      std::to_string(m_part->getModules().size()) + " modules of part UVK32CP210F32");
    }
    // counts still held the numbers of the first load, so a 0 shows both that the load starts its
    // counts anew and that the excess was noticed before any item was read.
    EXPECT_EQ(counts.listedItems, 0u);
}

// Saving fails with an IOException whose text begins with prefix + the file's name + " due to ".
void expectSaveFails(const QString &file, const ChipConfig &project, const std::string &prefix)
{
    try {
        saveChipConfig(file, &project);
        ADD_FAILURE() << "no error";
    } catch (const util::IOException &e) {
        const std::string expected = prefix + file.toStdString() + " due to ";
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
    }
}

// Run only as the child of FailedSaveTest.WriteFailingHalfWayKeepsTheOldFile, under a file-size limit.
TEST_F(ProjectFileTest, DISABLED_SaveOverTheFileOfTheParent)
{
    // The parent passes the path of its file through the environment. Without the variable the
    // case stops at the next line instead of saving to an empty path. The DISABLED_ prefix keeps
    // it out of ordinary runs.
    const QString file = qEnvironmentVariable("ZK_SAVE_TARGET");
    ASSERT_FALSE(file.isEmpty());
    ChipConfig project("Large", m_part);
    // 2000 entries with their markup take far more than the 4096 bytes that the parent's limit
    // leaves above the old file's size, so the write has to fail partway.
    for (int i = 0; i < 2000; ++i)
        project.getModuleConfig(std::string("USART1"))->setCustomValue("key" + std::to_string(i), "value");
    expectSaveFails(file, project, "IOException: Could not write file ");
}

// A saved project that a failed save must leave byte for byte, and nothing beside it.
class FailedSaveTest : public ProjectFileTest
{
protected:
    void SetUp() override
    {
        // The base sets m_part and checks the folder, both of which the lines below need.
        ProjectFileTest::SetUp();
        ChipConfig old("Old", m_part);
        m_file = path("kept.zdc");
        saveChipConfig(m_file, &old);
        m_before = util::readFile(m_file);
    }

    void expectOldFileKept() const
    {
        EXPECT_EQ(util::readFile(m_file), m_before);
        // The folder must hold this one file only: a temporary file left behind by a failed save
        // would show up in the list.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("kept.zdc")}));
    }

    QString m_file;
    std::string m_before;
};

TEST_F(FailedSaveTest, WriteFailingHalfWayKeepsTheOldFile)
{
    zktest::RunOptions options;
    options.environment.insert(QStringLiteral("ZK_SAVE_TARGET"), m_file);
    // The save runs in a child process because a limit on the file size applies to the whole
    // process. The limit is the old file's size plus 4096 bytes: enough for the start of the new
    // file but not for all of it.
    const zktest::ProgramRun run = zktest::runChildCase(
        QStringLiteral("ProjectFileTest.DISABLED_SaveOverTheFileOfTheParent"), qint64(m_before.size()) + 4096, options);
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    // The exit code alone is not enough: a test program whose filter matches no case also ends
    // with 0.
    EXPECT_TRUE(run.out.contains("[  PASSED  ] 1 test")) << run;
    expectOldFileKept();
}

TEST_F(FailedSaveTest, FailedRenameKeepsTheOldFile)
{
    ChipConfig changed("Changed", m_part);
    // The flag affects every rename in the process, so it is cleared right after the one call.
    // expectSaveFails reports without a fatal failure, so control gets back here when the
    // expectation is not met.
    failRename = true;
    // The new text has been written by this time and only putting it in place fails, hence "save"
    // here where the write failure says "write".
    expectSaveFails(m_file, changed, "IOException: Could not save file ");
    failRename = false;
    expectOldFileKept();
}

// Files the reader accepts although they differ from what the writer makes.
struct AcceptedCase
{
    const char *name;
    const char *from;
    const char *to;
};

// GoogleTest finds this function by the argument's type and prints the case's name with it instead
// of the raw bytes of the struct.
void PrintTo(const AcceptedCase &c, std::ostream *os) { *os << c.name; }

class AcceptedFileTest : public ProjectFileTest, public ::testing::WithParamInterface<AcceptedCase>
{};

TEST_P(AcceptedFileTest, ReadsLikeTheSoundFile)
{
    const AcceptedCase &c = GetParam();
    const std::string sound = fixture("current-small.zdc");
    std::unique_ptr<ChipConfig> expected = load(write("sound.zdc", sound));
    // The variant differs from the sound file in one replacement only, and the project read from
    // it must equal the one read from the sound file in everything a file keeps.
    std::unique_ptr<ChipConfig> project = load(write("variant.zdc", replaced(sound, c.from, c.to)));
    expectSameProject(*expected, *project);
}

// Several cases cut, misspell or extend what follows the project's element: once that element has
// been read, the rest must not matter. The last argument makes the case name part of the test
// name, so names may hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    ProjectFile, AcceptedFileTest,
    ::testing::Values(AcceptedCase{"RootNamedChipConfig", "<chipConfigPtr class_id", "<chipConfig class_id"},
                      AcceptedCase{"ProjectClassVersionAboveTheWritten",
                                   "<chipConfigPtr class_id=\"0\" tracking_level=\"1\" version=\"1\"",
                                   "<chipConfigPtr class_id=\"0\" tracking_level=\"1\" version=\"7\""},
                      AcceptedCase{"RootEndTagNamedOtherwise", "</chipConfigPtr>", "</chipConfig>"},
                      AcceptedCase{"OuterClosingTagMissing", "</boost_serialization>\n", ""},
                      AcceptedCase{"OuterClosingTagTruncated", "</boost_serialization>\n", "</boost_seria"},
                      AcceptedCase{"OuterClosingTagMisspelled", "</boost_serialization>", "</boost_serialisation>"},
                      AcceptedCase{"TextAfterTheOuterElement", "</boost_serialization>\n",
                                   "</boost_serialization>\ntrailing <junk"},
                      // As editors save "UTF-8 with BOM".
                      AcceptedCase{"ByteOrderMark", "<?xml", "\xEF\xBB\xBF<?xml"}),
    [](const ::testing::TestParamInfo<AcceptedCase> &paramInfo) { return std::string(paramInfo.param.name); });

// Each of LF, CR LF and a CR alone ends a line: a file saved with any of them reads alike, and a fault in it
// names the line an editor shows.
TEST_F(ProjectFileTest, EveryKindOfLineEndReadsAndCountsLines)
{
    const std::string sound = fixture("current-small.zdc");
    std::unique_ptr<ChipConfig> expected = load(write("sound.zdc", sound));
    for (const char *lineEnd : {"\r\n", "\r"}) {
        std::string text;
        // Each line feed of the fixture becomes the line end under test; all other characters are
        // copied.
        for (const char c : sound)
            text += c == '\n' ? std::string(lineEnd) : std::string(1, c);
        std::unique_ptr<ChipConfig> project = load(write("lines.zdc", text));
        expectSameProject(*expected, *project);
        const QString damaged = write("damaged.zdc", replaced(text, "<enabled>1</enabled>", "<enabled>yes</enabled>"));
        EXPECT_EQ(loadFailure(damaged), failedPrefix(damaged) + "A value cannot be read, in line 12")
            << (*(lineEnd + 1) ? "CR LF" : "CR");
    }
}

// Characters XML does not allow are refused with their line, whatever element holds them; tab and the line
// ends stay allowed.
TEST_F(ProjectFileTest, ControlCharactersAreRefusedWithTheirLine)
{
    const struct
    {
        const char *name;
        // A std::string because one case contains a zero byte. It is built with its length, 2 + 1
        // + 4 = 7; a plain literal would end at "My".
        std::string text; // the project's name
        const char *shown;
    } cases[] = {
        {"nul", std::string("My\0Name", 7), "\\x00"},
        {"terminal sequence", "\x1b]0;PWNED\x07\x1b[2J", "\\x1b"},
        {"bell", "ring\x07", "\\x07"},
        {"unit separator", "a\x1f", "\\x1f"},
    };
    for (const auto &c : cases) {
        const QString file = write("control.zdc", replaced(fixture("current-small.zdc"), "Small &amp; simple", c.text));
        EXPECT_EQ(loadFailure(file), failedPrefix(file) + "The file holds a character that XML does not allow (" +
                                         c.shown + "), in line 5")
            << c.name;
    }
    const QString tabbed = write("tab.zdc", replaced(fixture("current-small.zdc"), "Small &amp; simple", "a\tb"));
    EXPECT_EQ(load(tabbed)->getName(), "a\tb");
}

// Text from the file that a message quotes is escaped and cut: it can neither act on a terminal nor reorder
// the line, nor fill it.
TEST_F(ProjectFileTest, QuotedFileTextIsEscapedAndCut)
{
    // Bytes are judged one at a time. Of E2 80 AE only 80 lies in the control range 80 to 9F, so
    // it is shown as four plain characters while the other two stay; in C2 9B it is the 9B. The
    // text 2J stands in a literal of its own because the 2 would otherwise be read as part of the
    // hexadecimal escape. Of 300 characters 200 are kept, followed by the full length.
    const struct
    {
        const char *name;
        std::string partName;
        std::string shown;
    } cases[] = {
        // U+202E (right-to-left override) in UTF-8, read as Latin-1: its middle byte is a C1 control.
        {"bidi override", "UVK32\xE2\x80\xAEXX", "UVK32\xE2\\x80\xAEXX"},
        {"C1 control",
         "UVK32\xC2\x9B"
         "2J",
         "UVK32\xC2\\x9b"
         "2J"},
        {"long", std::string(300, 'X'), std::string(200, 'X') + "... (300 characters)"},
    };
    for (const auto &c : cases) {
        const QString file = write("quoted.zdc", replaced(fixture("current-small.zdc"), "<partName>UVK32CP210F32<",
                                                          "<partName>" + c.partName + "<"));
        EXPECT_EQ(loadFailure(file), failedPrefix(file) + "IllegalArgumentException: No part by name " + c.shown)
            << c.name;
    }
}

TEST_F(ProjectFileTest, RootNamedChipConfigAndEndingAfterTheRootElementLoads)
{
    std::string text = replaced(fixture("current-small.zdc"), "<chipConfigPtr class_id", "<chipConfig class_id");
    // Joins two of the accepted deviations: the file stops right after the root's end tag, without
    // even a line break, and that tag has the other name. The end of the input at this place is
    // not a file that ends early.
    text = replaced(text, "</chipConfigPtr>\n</boost_serialization>\n", "</chipConfig>");
    std::unique_ptr<ChipConfig> project = load(write("short.zdc", text));
    EXPECT_EQ(project->getName(), "Small & simple");
}

// Damaged files: each is one IOException with the loading prefix, never an abort.
struct DamagedCase
{
    const char *name;
    // Replaces the first occurrence of from in the sound file; an empty from replaces the whole text.
    const char *from;
    const char *to;
    // What follows the prefix; empty when the archive library's own text follows.
    const char *cause;
};

void PrintTo(const DamagedCase &c, std::ostream *os) { *os << c.name; }

class DamagedFileTest : public ProjectFileTest, public ::testing::WithParamInterface<DamagedCase>
{};

TEST_P(DamagedFileTest, FailsWithOneIOException)
{
    const DamagedCase &c = GetParam();
    // The empty from is handled first because find("") matches at position 0, so replaced() would
    // put the new text in front of the sound file instead of taking its place.
    const std::string text = *c.from == '\0' ? std::string(c.to) : replaced(fixture("current-small.zdc"), c.from, c.to);
    const QString file = write("damaged.zdc", text);
    const std::string message = loadFailure(file);
    const std::string prefix = failedPrefix(file);
    // Fatal, because substr(prefix.size()) below throws when the message is shorter than the
    // prefix, as "no error" is.
    ASSERT_EQ(message.substr(0, prefix.size()), prefix) << message;
    if (*c.cause != '\0') {
        EXPECT_EQ(message.substr(prefix.size()), c.cause);
    } else {
        // The archive library's wording is not pinned; there only has to be some text after the
        // prefix.
        EXPECT_GT(message.size(), prefix.size());
    }
}

// A DamagedCase stores only a pointer, so the text needs a named object that lives as long as the
// cases and is defined before them. It has 9 + 300 + 1 = 310 characters, more than the 255
// allowed.
const std::string overlongEndTag = "</enabled" + std::string(300, 'X') + ">";

// Stands in for the start of the second module item and has class number 0, which is the project's
// own class in this file.
const char *const nestedProject = "<item class_id=\"0\" tracking_level=\"1\" version=\"1\" object_id=\"_9\">\n"
                                  "<name>inner</name><partName>UVK32CP210F32</partName>";

// Where a search text could match in several places it takes in the next lines, as in
// HugeModuleCount. The class number 65531 is 65536 - 5 and so turns into -5 in a signed 16-bit
// number, which must be refused like a written -5. The count 18446744073709551615 is the largest
// 64-bit value, so it has to be rejected before room is made for it or anything is added to it.
INSTANTIATE_TEST_SUITE_P(
    ProjectFile, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"Empty", "", "", ""}, DamagedCase{"NotXml", "", "this is not a project\n", ""},
        DamagedCase{"NoArchiveHeader", "", "<chipConfigPtr><name>x</name></chipConfigPtr>", ""},
        DamagedCase{"WrongSignature", "serialization::archive", "serialization::other", ""},
        DamagedCase{"MisspelledItemEndTag", "</item>", "</itme>", ""},
        DamagedCase{"TruncatedInside", "<uniquePinId>UVK32CP210F32@QFN32@7</uniquePinId>", "<uniquePinId>UVK32", ""},
        DamagedCase{"FlagNotANumber", "<enabled>1</enabled>", "<enabled>yes</enabled>", ""},
        DamagedCase{"LocationNotANumber", "<locationValue>2</locationValue>", "<locationValue>2x</locationValue>", ""},
        DamagedCase{"UnknownClassId", "<item class_id_reference=\"2\" object_id=\"_2\">",
                    "<item class_id_reference=\"5\" object_id=\"_2\">", ""},
        DamagedCase{"NegativeClassId", "<item class_id_reference=\"2\" object_id=\"_2\">",
                    "<item class_id_reference=\"-5\" object_id=\"_2\">",
                    "IllegalArgumentException: Class identifier out of range"},
        DamagedCase{"ClassIdNegativeAs16Bits", "<item class_id_reference=\"2\" object_id=\"_2\">",
                    "<item class_id_reference=\"65531\" object_id=\"_2\">",
                    "IllegalArgumentException: Class identifier out of range"},
        DamagedCase{"RootWithoutClassId",
                    "<chipConfigPtr class_id=\"0\" tracking_level=\"1\" version=\"1\" object_id=\"_0\">",
                    "<chipConfigPtr>", ""},
        DamagedCase{"NullRoot", "<chipConfigPtr class_id=\"0\" tracking_level=\"1\" version=\"1\" object_id=\"_0\">",
                    "<chipConfigPtr class_id=\"-1\">", ""},
        DamagedCase{"OverlongEndTag", "</enabled>", overlongEndTag.c_str(),
                    "IllegalArgumentException: An end tag is longer than 255 characters"},
        DamagedCase{"EndTagLongerThanExpected", "</enabled>", "</enabledAndMore>", ""},
        DamagedCase{"HugeModuleCount", "<count>2</count>\n\t\t<item_version>0</item_version>\n\t\t<item class_id=\"2\"",
                    "<count>18446744073709551615</count>\n\t\t<item_version>0</item_version>\n\t\t<item class_id=\"2\"",
                    "IllegalArgumentException: Collection count 18446744073709551615 exceeds what the file can hold"},
        DamagedCase{"HugeSignalCount", "<count>1</count>", "<count>4000000000</count>",
                    "IllegalArgumentException: Collection count 4000000000 exceeds what the file can hold"},
        DamagedCase{"CountAboveTheItems", "<count>2</count>", "<count>3</count>", ""},
        DamagedCase{"UnknownPart", "<partName>UVK32CP210F32</partName>", "<partName>UVK32XX</partName>",
                    "IllegalArgumentException: No part by name UVK32XX"},
        DamagedCase{"ModuleIdWithoutAt", "UVK32CP210F32@USART1", "USART1",
                    "IllegalArgumentException: The argument USART1 is not a valid ID; does not contain @"},
        DamagedCase{"UnknownModule", "UVK32CP210F32@USART1", "UVK32CP210F32@USART9",
                    "IllegalArgumentException: No module by name USART9"},
        DamagedCase{"ModuleOfAnotherPart", "UVK32CP210F32@USART1", "UVK32KP890F128@USART1",
                    "IllegalArgumentException: The module (UVK32KP890F128@USART1) has to belong to the chip being "
                    "configured (UVK32CP210F32"},
        DamagedCase{"DuplicatedModule", "UVK32CP210F32@I2C0", "UVK32CP210F32@USART1",
                    "IllegalArgumentException: The module (UVK32CP210F32@USART1) has more than one ModuleConfig"},
        DamagedCase{"LocationTheModuleLacks", "<locationValue>2</locationValue>", "<locationValue>5</locationValue>",
                    "IllegalArgumentException: No PinConfiguration with location value 5 for module USART1"},
        DamagedCase{"PinIdNumberNotANumber", "UVK32CP210F32@QFN32@7", "UVK32CP210F32@QFN32@x", ""},
        DamagedCase{"UnknownPinNumber", "UVK32CP210F32@QFN32@7", "UVK32CP210F32@QFN32@99",
                    "IllegalArgumentException: No pin numbered 99 in [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, "
                    "15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 0, ]"},
        DamagedCase{"PinOfAnotherPackage", "UVK32CP210F32@QFN32@7", "UVK32CP210F32@QFN64@7",
                    "IllegalArgumentException: No package by name QFN64"},
        DamagedCase{"PinOfAnotherPart", "UVK32CP210F32@QFN32@5", "UVK32KP890F128@QFN32@5",
                    "IllegalArgumentException: The pin (PC0) has to belong to the part of the chip being configured "
                    "(UVK32CP210F32"},
        DamagedCase{"DuplicatedPin", "UVK32CP210F32@QFN32@7", "UVK32CP210F32@QFN32@5",
                    "IllegalArgumentException: The PartPin (UVK32CP210F32@QFN32@5) has more than one PinConfig"},
        DamagedCase{"UnknownStateKey", "<pinConfigStateKey>4-2</pinConfigStateKey>",
                    "<pinConfigStateKey>4-0</pinConfigStateKey>",
                    "IllegalArgumentException: No PinConfigState with key 4-0"},
        DamagedCase{"ProjectInsideTheProject", "<item class_id_reference=\"2\" object_id=\"_2\">", nestedProject,
                    "IllegalArgumentException: A project element appears inside the project"}),
    [](const ::testing::TestParamInfo<DamagedCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ProjectFileTest, ItemReferringToAnEarlierModuleIsRefusedAsDuplicate)
{
    // The second module item is a reference to the first module object.
    std::string text = fixture("current-small.zdc");
    const std::size_t start = text.find("\t\t<item class_id_reference=\"2\" object_id=\"_2\">");
    const std::size_t end = text.find("</moduleConfigs>");
    ASSERT_NE(start, std::string::npos);
    // Replaces the whole second item. One tab stands before the closing moduleConfigs tag, and end
    // - 1 stops in front of it, so the closing line keeps its indentation. The reference _1 is the
    // number of the first module's object.
    text.replace(start, end - 1 - start, "\t\t<item class_id_reference=\"2\" object_id_reference=\"_1\"></item>\n");
    const QString file = write("reference.zdc", text);
    EXPECT_EQ(loadFailure(file),
              failedPrefix(file) + "IllegalArgumentException: An item refers to a configuration listed before");
}

// A pin item that refers to an object of another class: the project itself, or a module configuration.
class ForeignReferenceTest : public ProjectFileTest, public ::testing::WithParamInterface<const char *>
{};

// Class 7 is that of the pin items and _4 is the second pin's object. The item keeps the pin class
// but refers to an object of another kind, so a reader that trusted the class number would treat a
// project or a module configuration as a pin configuration.
TEST_P(ForeignReferenceTest, IsRefused)
{
    std::string text = fixture("current-small.zdc");
    const std::size_t start = text.find("\t\t<item class_id_reference=\"7\" object_id=\"_4\">");
    const std::size_t end = text.find("</pinConfigs>");
    ASSERT_NE(start, std::string::npos);
    text.replace(start, end - 1 - start,
                 "\t\t<item class_id_reference=\"7\" object_id_reference=\"" + std::string(GetParam()) +
                     "\"></item>\n");
    const QString file = write("foreign.zdc", text);
    EXPECT_EQ(loadFailure(file),
              failedPrefix(file) + "IllegalArgumentException: An item refers to no configuration of this file");
}

// _0 is the project, which is still being read at that point, and _1 is the first module
// configuration, which is already complete.
INSTANTIATE_TEST_SUITE_P(ProjectFile, ForeignReferenceTest, ::testing::Values("_0", "_1"));

} // namespace
