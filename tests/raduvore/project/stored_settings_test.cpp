// Stored setting values read from a project file, checked against the settings of the module logics of the
// built-in parts, and kept out of the generated C code.

#include "application.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/project/projectfile_p.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace chip_config;

namespace {

// The built-in catalogue is the global one.
Storage *builtIn() { return Storage::getGlobal(); }

// GoogleTest takes ownership of the environment and deletes it. The constant exists for its
// initializer, which registers the environment before the tests run.
const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Two parts are needed because the rows test settings of different modules: USART1 and LCD on this
// one, LFXO on the other.
const char bigPart[] = "UVK32KP890F128";
const char crystalPart[] = "UVK32KP200F16";

// A value that is C text with line breaks and quotes. In the refusal message the line breaks have
// to appear as a backslash and an n, so that the message stays on one line.
const std::string attack = "115200; }\nvoid __attribute__((constructor)) evil(void) { system(\"id\"); }\n"
                           "static int x = { 0";

// Gives the whole generated code as one string to search in. Generation may raise for a setting it
// cannot use, which the caller has to expect.
std::string generated(ChipConfig *project)
{
    std::ostringstream text;
    InitCodeGenerator().generate(project)->print(text, -1);
    return text.str();
}

// The project of the part with the module switched on and the value stored for the key.
std::unique_ptr<ChipConfig> projectWith(const char *part, const char *module, const char *key, const std::string &value)
{
    // setCustomValue() stores any text without checking it against the setting. That lets this
    // helper build projects which the checked reader refuses.
    auto project = std::make_unique<ChipConfig>("Stored", builtIn()->getPart(part));
    ModuleConfig *config = project->getModuleConfig(module);
    config->setEnabled(true);
    config->setCustomValue(key, value);
    return project;
}

// Reads the text as the window opens a file: with the check of the stored settings.
std::unique_ptr<ChipConfig> readChecked(const std::string &text, std::string *note)
{
    // The callback runs on the project just read, before it is handed out. When the check raises,
    // loading fails with an IOException that carries the check's message, and the note keeps the
    // value it had before the call.
    return std::unique_ptr<ChipConfig>(loadChipConfigText(
        text, QStringLiteral("f.zdc"), nullptr, [note](ChipConfig &read) { *note = checkStoredSettings(read); }));
}

// A row fills either refusal or note, and the test chooses its branch by whether refusal is empty.
struct StoredRow
{
    const char *name;
    const char *part;
    const char *module;
    const char *key;
    std::string value;
    // What follows "Loading file f.zdc failed: " when the file is refused; empty when the value is reset.
    std::string refusal;
    // The note on the reset value; empty when the file is refused.
    std::string note;
};

// GoogleTest finds this function by the type of the row and prints the name alone. A failure thus
// does not dump the fields, one of which can be 40,000 digits long.
void PrintTo(const StoredRow &row, std::ostream *out) { *out << row.name; }

class StoredValue : public testing::TestWithParam<StoredRow>
{};

// The value travels the whole way: stored in a project, written as file text, read with the check,
// and, if it was reset, through code generation. The project as written is then generated
// directly, which bypasses the reader.
TEST_P(StoredValue, IsRefusedOrResetAndNeverReachesTheCode)
{
    const StoredRow &row = GetParam();
    const std::unique_ptr<ChipConfig> written = projectWith(row.part, row.module, row.key, row.value);
    const std::string text = projectFileText(written.get());

    std::string note;
    if (!row.refusal.empty()) {
        try {
            readChecked(text, &note);
            FAIL() << "the file was read";
        } catch (const util::IOException &e) {
            EXPECT_EQ(std::string(e.what()), std::string("IOException: Loading file f.zdc failed: ") + row.refusal);
            // The limit holds for a value of 40,000 digits too, because the message quotes only
            // its beginning.
            EXPECT_LT(std::string(e.what()).size(), 600u);
        }
    } else {
        const std::unique_ptr<ChipConfig> read = readChecked(text, &note);
        EXPECT_EQ(note, row.note);
        // A reset stores an empty value and keeps the key; at() would throw if the key had been
        // removed.
        EXPECT_EQ(read->getModuleConfig(row.module)->getCustomKeyValueStore().at(row.key), "");
        const std::string code = generated(read.get());
        EXPECT_EQ(code.find(row.value), std::string::npos);
        // The code follows what the dialog shows for the default.
        if (row.key == std::string("mode")) {
            EXPECT_NE(code.find("  USART_InitAsync(USART1, &init);\n"), std::string::npos);
        }
    }

    // Stored without the reader's check, the value still stays out of the code: its generation fails, or the
    // setting's code does not carry its text.
    std::string code;
    // If generation raises, the text stays empty and the search below finds nothing, which counts
    // as a pass. Both outcomes are accepted: no code at all, or code without the value.
    try {
        code = generated(written.get());
    } catch (const util::BaseException &) {
    }
    // Rows whose value is only reset are left out, as their values are well formed. 7000001, for
    // instance, is a proper int that merely lies outside the range of the setting.
    if (!row.refusal.empty()) {
        EXPECT_EQ(code.find(row.value), std::string::npos);
    }
}

// Long enough to need shortening: the message shows the first 200 digits and then the full length.
const std::string longNumber(40000, '1');

// Two outcomes are told apart by the form of the value. One that has the right form but is not on
// offer is reset with a note, such as 7000001, irda or Z9. One that has the wrong form refuses the
// file, such as true for a flag or an option with blanks in it. The number 0115200 is refused for
// its leading zero; in C it would be octal and mean 39552. The function at the end turns the row's
// name into the test name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    EachSettingType, StoredValue,
    testing::Values(
        StoredRow{"IntHoldingCode", bigPart, "USART1", "baudrate", attack,
                  "IllegalArgumentException: Module USART1, setting baudrate: the stored value \"115200; }\\nvoid "
                  "__attribute__((constructor)) evil(void) { system(\"id\"); }\\nstatic int x = { 0\" is not a whole "
                  "number that an int holds",
                  ""},
        StoredRow{"IntOfFortyThousandDigits", bigPart, "USART1", "baudrate", longNumber,
                  "IllegalArgumentException: Module USART1, setting baudrate: the stored value \"" +
                      std::string(200, '1') + "... (40,000 characters)\" is not a whole number that an int holds",
                  ""},
        StoredRow{"IntWithLeadingZero", bigPart, "USART1", "baudrate", "0115200",
                  "IllegalArgumentException: Module USART1, setting baudrate: the stored value \"0115200\" is not a "
                  "whole number that an int holds",
                  ""},
        StoredRow{"IntAboveItsRange", bigPart, "USART1", "baudrate", "7000001", "",
                  "Settings whose stored value is no longer offered take their default: USART1 baudrate \"7000001\" "
                  "is outside the setting's range."},
        StoredRow{"ChoiceNoLongerOffered", bigPart, "USART1", "mode", "irda", "",
                  "Settings whose stored value is no longer offered take their default: USART1 mode \"irda\" is not "
                  "offered."},
        StoredRow{"ChoiceHoldingCode", bigPart, "USART1", "databits", "usartDatabits8; evil()",
                  "IllegalArgumentException: Module USART1, setting databits: the stored value \"usartDatabits8; "
                  "evil()\" is no option of the setting",
                  ""},
        StoredRow{"FlagWord", bigPart, "USART1", "master", "true",
                  "IllegalArgumentException: Module USART1, setting master: the stored value \"true\" is neither 1 "
                  "nor 0",
                  ""},
        StoredRow{"OlderChoiceNoLongerOffered", bigPart, "LCD", "multiplexing", "octaplex", "",
                  "Settings whose stored value is no longer offered take their default: LCD multiplexing "
                  "\"octaplex\" is not offered."},
        StoredRow{"OlderChoiceHoldingBlanks", bigPart, "LCD", "voltagereference", "vdd */ evil",
                  "IllegalArgumentException: Module LCD, setting voltagereference: the stored value \"vdd */ evil\" "
                  "is no option of the setting",
                  ""},
        StoredRow{"OlderFlagWord", bigPart, "LCD", "group0", "yes",
                  "IllegalArgumentException: Module LCD, setting group0: the stored value \"yes\" is neither 1 nor 0",
                  ""},
        StoredRow{"NumberWithUnit", crystalPart, "LFXO", "freq", "32768 Hz",
                  "IllegalArgumentException: Module LFXO, setting freq: the stored value \"32768 Hz\" is not a number",
                  ""},
        StoredRow{"NumberNotFinite", crystalPart, "LFXO", "esr", "inf",
                  "IllegalArgumentException: Module LFXO, setting esr: the stored value \"inf\" is not a number", ""},
        StoredRow{"RevisionNoLongerOffered", crystalPart, "LFXO", "revision", "Z9", "",
                  "Settings whose stored value is no longer offered take their default: LFXO revision \"Z9\" is not "
                  "offered."},
        StoredRow{"RevisionWithLineBreak", crystalPart, "LFXO", "revision", "C\nD",
                  "IllegalArgumentException: Module LFXO, setting revision: the stored value \"C\\nD\" is no option "
                  "of the setting",
                  ""}),
    [](const testing::TestParamInfo<StoredRow> &paramInfo) { return std::string(paramInfo.param.name); });

// Reset values are told in one message: the first five by name, then their count.
TEST(StoredValues, ManyResetsMakeOneBoundedNote)
{
    auto project = std::make_unique<ChipConfig>("Stored", builtIn()->getPart(bigPart));
    // Three modules with two values each make six resets. The note lists five in the order of the
    // modules, mode before parity, and counts the sixth as "1 more".
    for (const char *module : {"USART0", "USART1", "USART2"}) {
        project->getModuleConfig(module)->setCustomValue("mode", "sync");
        project->getModuleConfig(module)->setCustomValue("parity", "usartMarkParity");
    }
    std::string note;
    // The project returned is dropped at once; only the note matters here.
    readChecked(projectFileText(project.get()), &note);
    EXPECT_EQ(note, "Settings whose stored value is no longer offered take their default: USART0 mode \"sync\" is not "
                    "offered; USART0 parity \"usartMarkParity\" is not offered; USART1 mode \"sync\" is not offered; "
                    "USART1 parity \"usartMarkParity\" is not offered; USART2 mode \"sync\" is not offered; and 1 "
                    "more.");
}

// The projects that ship and the test projects read with the check as without it and save the same text.
TEST(StoredValues, ShippedAndTestProjectsPassUnchanged)
{
    for (const char *file :
         {EXAMPLES_DIR "/starter-kit.zdc", XO_FIXTURES "/lfxo-high-esr.zdc", PROJECT_FIXTURE_DIR "/current-small.zdc",
          PROJECT_FIXTURE_DIR "/v0-upgrade.zdc", PROJECT_FIXTURE_DIR "/v1-no-upgrade.zdc"}) {
        SCOPED_TRACE(file);
        QFile in(QString::fromUtf8(file));
        // The file is opened without text translation, so its bytes can be compared with the saved
        // text below.
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const std::string text(bytes.constData(), std::size_t(bytes.size()));
        // The note starts with a word the check does not produce here. Finding it empty afterwards
        // proves that the check ran and had nothing to report.
        std::string note = "unset";
        const std::unique_ptr<ChipConfig> checked = readChecked(text, &note);
        EXPECT_EQ(note, "");
        // The same text read without the callback is the reference for both the saved file and the
        // generated code.
        const std::unique_ptr<ChipConfig> plain(loadChipConfigText(text, QStringLiteral("f.zdc")));
        const std::string saved = projectFileText(checked.get());
        EXPECT_EQ(saved, projectFileText(plain.get()));
        EXPECT_EQ(generated(checked.get()), generated(plain.get()));
        // The example is a file the program wrote.
        if (std::string(file).find("starter-kit") != std::string::npos) {
            EXPECT_EQ(saved, text);
        }
    }
}

} // namespace
