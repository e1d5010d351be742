/*
 * Checks the module and pin configuration reports and the writer they print through. A test builds
 * a project with its modules switched off, enables the modules it needs at chosen locations and
 * lets a generator fill a QTextDocument. The document is then flattened into short strings, one
 * per paragraph or table, and compared with a literal list. Empty paragraphs are entries too, so
 * the expected lists also fix the spacing around tables. The writer has tests of its own for text,
 * headings and cells.
 */
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/reports/moduleconfigurationreportgenerator.h"
#include "raduvore/reports/pinconfigurationreportgenerator.h"
#include "raduvore/reports/reportwriter.h"

#include "views_catalogue.h"

#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace chip_config;

namespace {

// A heading level of 0 marks an ordinary paragraph, so USART1 as a second-level heading gives
// "h2:USART1" and as plain text "p:USART1".
std::string blockEntry(const QTextBlock &block)
{
    const int level = block.blockFormat().headingLevel();
    return (level ? "h" + std::to_string(level) + ":" : std::string("p:")) + block.text().toStdString();
}

// A table as "T:" and its rows "|"-separated, cells ","-separated; a bold cell is marked "*".
std::string tableEntry(const QTextTable *table)
{
    // Cells are not escaped, so text that itself holds a comma, bar or slash cannot be told from a
    // separator. Expected strings have to be read with that in mind.
    std::string entry = "T:";
    for (int row = 0; row < table->rows(); ++row) {
        if (row)
            entry += "|";
        for (int column = 0; column < table->columns(); ++column) {
            if (column)
                entry += ",";
            const QTextTableCell cell = table->cellAt(row, column);
            QString text;
            bool bold = false;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                // The slash separates the paragraphs of a cell, so "a" and "b" on two lines give
                // "a/b". The second condition is for an empty first paragraph: the text is still
                // empty then, but a later block must get its slash all the same.
                if (!text.isEmpty() || block != cell.firstCursorPosition().block())
                    text += "/";
                text += block.text();
                // One bold fragment is enough to mark the cell, so a cell that is bold only in
                // part looks the same as one that is bold throughout.
                for (QTextBlock::iterator fragment = block.begin(); !fragment.atEnd(); ++fragment)
                    bold = bold || fragment.fragment().charFormat().fontWeight() == QFont::Bold;
            }
            entry += (bold ? "*" : "") + text.toStdString();
        }
    }
    return entry;
}

// The document from the top: its paragraphs with their heading level, and its tables.
std::vector<std::string> walk(const QTextDocument &document)
{
    std::vector<std::string> entries;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        // The iterator stands either on a frame or on a block. On a block currentFrame() is null,
        // the cast gives null as well, and the block branch takes over. A frame that is no table
        // has no valid block here and adds no entry.
        if (const auto *table = qobject_cast<QTextTable *>(it.currentFrame()))
            entries.push_back(tableEntry(table));
        else if (it.currentBlock().isValid())
            entries.push_back(blockEntry(it.currentBlock()));
    }
    return entries;
}

ChipConfig *project(const char *partName = views_catalogue::fullPart)
{
    // The modules that the catalogue enables by default are switched off too. A report then shows
    // as enabled only what the test itself enables.
    auto *chipConfig = new ChipConfig("test", views_catalogue::part(partName));
    for (ModuleConfig *moduleConfig : chipConfig->getModuleConfigs())
        moduleConfig->setEnabled(false);
    return chipConfig;
}

void enable(ChipConfig *chipConfig, const std::string &moduleName, int location = 0)
{
    ModuleConfig *moduleConfig = chipConfig->getModuleConfig(moduleName);
    moduleConfig->setEnabled(true);
    const Module *module = moduleConfig->getModule();
    // A module without locations, such as WDOG, is only switched on, since there is no location to
    // look up for it. For the others the number is the value of the location and not an index.
    if (!module->getPinConfigurations().empty())
        moduleConfig->setPinConfiguration(module->getPinConfiguration(location));
}

std::vector<std::string> report(ChipConfigReportGenerator &generator, ChipConfig *chipConfig)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    ReportWriter writer;
    generator.generate(cursor, chipConfig, writer);
    // The document ends with this function, so the result has to consist of copied strings rather
    // than blocks or tables.
    return walk(document);
}

using Entries = std::vector<std::string>;

TEST(ReportWriter, TextAndLines)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const ReportWriter writer;
    // Empty text adds nothing and leaves the cursor at 0, whereas an empty line below still starts
    // a new paragraph.
    writer.insertText(cursor, "", nullptr);
    EXPECT_EQ(Entries{"p:"}, walk(document));
    EXPECT_EQ(0, cursor.position());
    writer.insertLine(cursor, "", nullptr);
    EXPECT_EQ((Entries{"p:", "p:"}), walk(document));
    // The line break in the text and the end of the line make one paragraph each, which takes the
    // count from two to four.
    writer.insertLine(cursor, "\n", nullptr);
    EXPECT_EQ((Entries{"p:", "p:", "p:", "p:"}), walk(document));
    // The explicit lengths keep the zero byte and what follows it in the string. The writer stops
    // at that byte: AB and then x land in one paragraph as "ABx", and CD and y are dropped.
    writer.insertText(cursor, std::string("AB\0CD", 5), nullptr);
    writer.insertLine(cursor, std::string("x\0y", 3), nullptr);
    // The single byte b5 comes out as the two bytes c2 b5 in UTF-8, so the writer reads its text
    // as Latin-1.
    writer.insertText(cursor, "\xb5s", nullptr);
    EXPECT_EQ((Entries{"p:", "p:", "p:", "p:ABx", "p:\xc2\xb5s"}), walk(document));
    // A null format must not leave a font weight on the cursor, or later text would inherit it.
    EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::FontWeight));
}

TEST(ReportWriter, HeadingLeavesAPlainBlockForTheCursor)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const ReportWriter writer;
    // The heading uses the empty first paragraph of the document and then opens a new one with
    // level 0. If the level carried over, the line written next would become a heading as well and
    // the HTML would count two.
    writer.insertHeading(cursor, 2, "USART1");
    EXPECT_EQ((Entries{"h2:USART1", "p:"}), walk(document));
    EXPECT_EQ(document.lastBlock(), cursor.block());
    writer.insertLine(cursor, "after", nullptr);
    EXPECT_EQ((Entries{"h2:USART1", "p:after", "p:"}), walk(document));
    const QString html = document.toHtml();
    EXPECT_EQ(1, html.count("<h2"));
    EXPECT_EQ(0, html.count("<h1"));
}

TEST(ReportWriter, CellsLeaveTheCallersCursor)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const ReportWriter writer;
    QTextTable *table = cursor.insertTable(2, 2);
    // Inserting the table has moved the cursor into its first cell. The writer has to fill cells
    // through cursors of its own, so that a generator can go on writing from where it was.
    const int position = cursor.position();
    writer.setHeaderCell(table, 0, 1, "Head");
    writer.setCellText(table, 1, 0, "a\nb", nullptr);
    EXPECT_EQ(position, cursor.position());
    EXPECT_EQ("T:,*Head|a/b,", tableEntry(table));
    const QTextCharFormat bold = table->cellAt(0, 1).firstCursorPosition().block().begin().fragment().charFormat();
    // Only the weight is set on a header cell. Family and size stay unset, so the cell follows the
    // font of the document.
    EXPECT_EQ(75, bold.fontWeight());
    EXPECT_FALSE(bold.hasProperty(QTextFormat::FontFamily));
    EXPECT_FALSE(bold.hasProperty(QTextFormat::FontPointSize));
}

TEST(ReportGenerators, FixedValues)
{
    ModuleConfigurationReportGenerator module;
    PinConfigurationReportGenerator pin;
    EXPECT_EQ("Module Configuration Report", module.title());
    EXPECT_EQ("ModuleConfig.html", module.fileName());
    EXPECT_TRUE(module.isHtml());
    EXPECT_EQ("Pin Configuration Report", pin.title());
    EXPECT_EQ("PinConfig.html", pin.fileName());
    EXPECT_TRUE(pin.isHtml());
}

// The opening lines for the full part, shared by the module report tests. withHead() copies them
// before it adds the rest, so the constant stays unchanged.
const Entries moduleHead = {"h1:Module Configuration Report", "p:Part: UVK32VW100F32", "p:Package: PADS3060"};

Entries withHead(const Entries &head, const Entries &rest)
{
    Entries entries = head;
    entries.insert(entries.end(), rest.begin(), rest.end());
    return entries;
}

TEST(ModuleReport, EveryModuleEnabled)
{
    ChipConfig *chipConfig = project();
    for (ModuleConfig *moduleConfig : chipConfig->getModuleConfigs())
        enable(chipConfig, moduleConfig->getModule()->getName());
    // This replaces location 0 from the loop. At location 2 RX lies on PC1, where SDA of I2C0 lies
    // too, so the rows of both signals carry the warning. USART0 is also the only module here that
    // prints its selected location.
    enable(chipConfig, "USART0", 2);
    ModuleConfigurationReportGenerator generator;
    // DEC is never written; WDOG, without locations, is only its heading. GPIO's pins are its signals. A table is
    // inserted into the empty block behind the last paragraph, which stays in front of it.
    EXPECT_EQ(withHead(moduleHead, {"h2:CMU",
                                    "p:",
                                    "T:*IO,*Pin Name|CLK0,disabled",
                                    "p:",
                                    "p:",
                                    "h2:DBG",
                                    "p:",
                                    "T:*IO,*Pin Name|SWCLK,PB2|SWDIO,PB3|SWO,disabled",
                                    "p:",
                                    "p:",
                                    "h2:GPIO",
                                    "p:",
                                    "T:*IO,*Pin Name|PA0,disabled|PA1,disabled|PA2,disabled|PA3,disabled|PB0,disabled"
                                    "|PB1,disabled|PB2,disabled|PB3,disabled|PC0,disabled|PC1,disabled|PC2,disabled"
                                    "|PC3,disabled|PD0,disabled",
                                    "p:",
                                    "p:",
                                    "h2:I2C0",
                                    "p:",
                                    "T:*IO,*Pin Name|SDA,PC1 Warning: Several connected pins|SCL,PC2",
                                    "p:",
                                    "p:",
                                    "h2:TIMER0",
                                    "p:",
                                    "T:*IO,*Pin Name|CC0,PA0|CC1,PA3",
                                    "p:",
                                    "p:",
                                    "h2:USART0",
                                    "p:Selected location: 2",
                                    "p:",
                                    "T:*IO,*Pin Name|TX,PC0|RX,PC1 Warning: Several connected pins|CLK,disabled",
                                    "p:",
                                    "p:",
                                    "h2:WDOG",
                                    "p:Disabled modules: None"}),
              report(generator, chipConfig));
}

TEST(ModuleReport, NoModuleEnabled)
{
    // DEC is in neither the headings nor the list of disabled modules. An empty list would print
    // "None", as the test above expects.
    ModuleConfigurationReportGenerator generator;
    EXPECT_EQ(withHead(moduleHead, {"p:Disabled modules: CMU, DBG, GPIO, I2C0, TIMER0, USART0, WDOG"}),
              report(generator, project()));
}

TEST(ModuleReport, SharedPinAcrossModulesAndLocationZero)
{
    ChipConfig *chipConfig = project();
    // TX at location 0 and CC0 of TIMER0 both lie on PA0, and each module's table has to show the
    // warning. TIMER0 is printed first although it is enabled second. The selected location is
    // printed for 0 as well, so 0 is not treated as unset.
    enable(chipConfig, "USART0", 0);
    enable(chipConfig, "TIMER0");
    ModuleConfigurationReportGenerator generator;
    EXPECT_EQ(
        withHead(moduleHead, {"h2:TIMER0", "p:", "T:*IO,*Pin Name|CC0,PA0 Warning: Several connected pins|CC1,PA3",
                              "p:", "p:", "h2:USART0", "p:Selected location: 0",
                              "p:", "T:*IO,*Pin Name|TX,PA0 Warning: Several connected pins|RX,PA1|CLK,disabled",
                              "p:", "p:", "p:Disabled modules: CMU, DBG, GPIO, I2C0, WDOG"}),
        report(generator, chipConfig));
}

TEST(ModuleReport, DisabledSignalsAndModulesCauseNoWarning)
{
    ChipConfig *chipConfig = project();
    enable(chipConfig, "USART0", 1);
    // CMU's CLK0 would share PB1 with RX, but CMU is off; USART0's CLK has no pin and is off.
    ModuleConfigurationReportGenerator generator;
    EXPECT_EQ(
        withHead(moduleHead, {"h2:USART0", "p:Selected location: 1", "p:", "T:*IO,*Pin Name|TX,PB0|RX,PB1|CLK,disabled",
                              "p:", "p:", "p:Disabled modules: CMU, DBG, GPIO, I2C0, TIMER0, WDOG"}),
        report(generator, chipConfig));
}

TEST(ModuleReport, SavedHtmlHasOneTitleAndAHeadingPerModule)
{
    ChipConfig *chipConfig = project();
    enable(chipConfig, "USART0", 0);
    enable(chipConfig, "TIMER0");
    enable(chipConfig, "WDOG");
    QTextDocument document;
    QTextCursor cursor(&document);
    ReportWriter writer;
    ModuleConfigurationReportGenerator generator;
    generator.generate(cursor, chipConfig, writer);
    const QString html = document.toHtml();
    EXPECT_EQ(1, html.count("<h1"));
    // One heading each for USART0, TIMER0 and WDOG; the disabled modules are only listed in a
    // paragraph.
    EXPECT_EQ(3, html.count("<h2"));
    // The pattern leaves room for attributes because Qt writes style information into its
    // paragraph tags.
    EXPECT_TRUE(html.contains(QRegularExpression("<p[^>]*>Part: UVK32VW100F32</p>")));
    QTextDocument readBack;
    // Reading the HTML into a second document shows that the saved form loses no text or
    // paragraph.
    readBack.setHtml(html);
    EXPECT_EQ(document.toPlainText(), readBack.toPlainText());
}

// The beginning of each pin table entry. The tests append the rows to it, each led by a bar as in
// tableEntry().
const std::string pinHeader = "T:*Pin #,*Pin Name,*Configuration,*Connections";

TEST(PinReport, GpioRowsWithStatesAndSignals)
{
    ChipConfig *chipConfig = project();
    enable(chipConfig, "USART0", 0);
    enable(chipConfig, "TIMER0");
    enable(chipConfig, "DBG");
    ModuleConfig *dbg = chipConfig->getModuleConfig("DBG");
    dbg->setSignalEnabled(dbg->getModule()->getSignal("SWO"), false);
    const Part *part = chipConfig->getPart();
    // A chosen state wins over the signals' defaults; both DISABLED states print one id.
    chipConfig->getPinConfig(views_catalogue::pin(part, "PB3"))->setPinConfigState(PinConfigState::getById("WIREDAND"));
    chipConfig->getPinConfig(views_catalogue::pin(part, "PC0"))->setPinConfigState(PinConfigState::getByKey("0-1"));
    PinConfigurationReportGenerator generator;
    // The numbers jump from 4 to 8 because only GPIO pins get a row. PB2 has no chosen state and
    // shows INPUT, the default of SWCLK, while PB3 shows its chosen WIREDAND. Signals on one pin
    // are joined by a slash and carry a prefix from the catalogue, so TX of USART0 reads US0_TX.
    // GPIO pins without a signal are listed too, with an empty last cell.
    EXPECT_EQ((Entries{"h1:Pin Configuration Report", "p:Part: UVK32VW100F32", "p:Package: PADS3060", "p:",
                       pinHeader + "|1,PA0,DISABLED,TIMER0_CC0/US0_TX|2,PA1,DISABLED,US0_RX|3,PA2,DISABLED,"
                                   "|4,PA3,DISABLED,TIMER0_CC1|8,PB0,DISABLED,|9,PB1,DISABLED,|10,PB2,INPUT,DBG_SWCLK"
                                   "|11,PB3,WIREDAND,DBG_SWDIO|12,PC0,DISABLED,|13,PC1,DISABLED,|14,PC2,DISABLED,"
                                   "|15,PC3,DISABLED,|16,PD0,DISABLED,",
                       "p:"}),
              report(generator, chipConfig));
}

TEST(PinReport, PartWithoutPinsHasTheHeaderRowOnly)
{
    PinConfigurationReportGenerator generator;
    EXPECT_EQ(
        (Entries{"h1:Pin Configuration Report", "p:Part: UVK32VW500F32", "p:Package: EMPTY0", "p:", pinHeader, "p:"}),
        report(generator, project(views_catalogue::emptyPart)));
}

TEST(PinReport, BallNamesAndAPinListedTwice)
{
    ChipConfig *chipConfig = project(views_catalogue::bgaPart);
    // PA0 now has two configurations in the project, but the table must still hold one row for it.
    chipConfig->addPinConfig(new PinConfig(views_catalogue::pin(chipConfig->getPart(), "PA0"), chipConfig));
    PinConfigurationReportGenerator generator;
    const Entries entries = report(generator, chipConfig);
    // Three head lines, an empty paragraph, the table and the paragraph behind it make six. The
    // assertion stops the test before the table is read at index 4 of a shorter list.
    ASSERT_EQ(6u, entries.size());
    EXPECT_EQ(pinHeader + "|A1,PA0,DISABLED,|A2,PA1,DISABLED,|A3,PA2,DISABLED,|A4,PA3,DISABLED,|B4,PB0,DISABLED,"
                          "|C1,PB1,DISABLED,|C2,PB2,DISABLED,|C3,PB3,DISABLED,|C4,PC0,DISABLED,|D1,PC1,DISABLED,"
                          "|D2,PC2,DISABLED,|D3,PC3,DISABLED,|D4,PD0,DISABLED,",
              entries[4]);
}

// The table row of the pin of that name, "|"-separated cells as in tableEntry.
std::string tableRow(const Entries &entries, const std::string &pinName)
{
    for (const std::string &entry : entries) {
        if (entry.compare(0, 2, "T:") != 0)
            continue;
        // Skips the "T:" at the front, so that the header row is cut out like any other row.
        size_t start = 2;
        while (start <= entry.size()) {
            // The last row has no bar behind it. find() then gives npos, and the minimum turns
            // that into the end of the entry.
            const size_t end = std::min(entry.find('|', start), entry.size());
            const std::string row = entry.substr(start, end - start);
            const size_t comma = row.find(',');
            // The comma behind the name is part of the comparison. Without it, a search for PA1
            // would also accept the row of PA10.
            if (comma != std::string::npos && row.compare(comma + 1, pinName.size() + 1, pinName + ",") == 0)
                return row;
            // Behind the last row this passes the size of the entry, which ends the loop.
            start = end + 1;
        }
    }
    // The text equals no expected row, so a missing pin fails the comparison and names itself in
    // the output.
    return "<no row " + pinName + ">";
}

TEST(PinReport, TheHighestNumberedDefaultOfTheRoutedSignals)
{
    // No state is chosen on these pins, so the column depends on the routed signals alone. The
    // winning default is the second signal on PB14 and the first on PD6, so neither "take the
    // first" nor "take the last" would pass both.
    ChipConfig *chipConfig = project(views_catalogue::matrixPart);
    enable(chipConfig, "DBG", 0);
    enable(chipConfig, "LEUART0", 1);
    enable(chipConfig, "I2C0", 1);
    enable(chipConfig, "LETIMER0", 0);
    PinConfigurationReportGenerator generator;
    const Entries entries = report(generator, chipConfig);
    const struct
    {
        const char *pin;
        const char *row;
    } cases[] = {
        // INPUT (2) of DBG_SWCLK, then INPUTPULL (4) of LEUART0_RX: the later, higher one.
        {"PB14", "35,PB14,INPUTPULL,DBG_SWCLK/LEUART0_RX"},
        // WIREDANDPULLUP (14) of I2C0_SDA, then LETIMER0_OUT0 without a default state (0): the first.
        {"PD6", "46,PD6,WIREDANDPULLUP,I2C0_SDA/LETIMER0_OUT0"},
        {"PD7", "47,PD7,WIREDAND,I2C0_SCL/LETIMER0_OUT1"},
        // SWO is off, so only LEUART0_TX counts.
        {"PB13", "34,PB13,PUSHPULL,LEUART0_TX"},
        {"PB15", "36,PB15,PUSHPULL,DBG_SWDIO"},
        {"PA10", "1,PA10,DISABLED,"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.row, tableRow(entries, c.pin)) << c.pin;
    delete chipConfig;
}

TEST(PinReport, AProjectLackingAPinsConfigurationLeavesTheLastRowEmpty)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("project.zdc");
    ChipConfig *saved = project();
    // Saving a real project gives a file in the reader's own format, from which one pin is then
    // cut out.
    saveChipConfig(path, saved);
    delete saved;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character and back, so everything outside the edit is written
    // back unchanged.
    QString xml = QString::fromLatin1(file.readAll());
    file.close();
    // PB1 is package pin 9; the reader adds no configuration for a pin the file leaves out.
    const QRegularExpression pb1("<item[^>]*>\\s*<uniquePinId>UVK32VW100F32@PADS3060@9</uniquePinId>\\s*"
                                 "<pinConfigStateKey></pinConfigStateKey>\\s*</item>\\s*");
    // The assertion guards the edit: if the pattern stopped matching, nothing would be removed and
    // the test would check a complete project.
    ASSERT_EQ(1, xml.count(pb1));
    xml.remove(pb1);
    // The stored count has to agree with the items left, 15 after one of 16 is gone. Requiring a
    // single match makes sure that no other list's count is changed along with it.
    ASSERT_EQ(1, xml.count("<count>16</count>"));
    xml.replace("<count>16</count>", "<count>15</count>");
    // The new text is shorter than the old one, so the old content has to be cut off first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml.toLatin1());
    file.close();

    ChipConfig *loaded = loadChipConfig(path);
    // Loading does not add the missing pin, so the report really runs with one configuration too
    // few.
    ASSERT_EQ(15, loaded->getPinConfigs().size());
    PinConfigurationReportGenerator generator;
    // The table has room for 13 GPIO pins but only 12 are configured. The rows close up, so number
    // 9 is absent between 8 and 10, and the spare row at the end keeps four empty cells.
    EXPECT_EQ((Entries{"h1:Pin Configuration Report", "p:Part: UVK32VW100F32", "p:Package: PADS3060", "p:",
                       pinHeader + "|1,PA0,DISABLED,|2,PA1,DISABLED,|3,PA2,DISABLED,|4,PA3,DISABLED,|8,PB0,DISABLED,"
                                   "|10,PB2,DISABLED,|11,PB3,DISABLED,|12,PC0,DISABLED,|13,PC1,DISABLED,"
                                   "|14,PC2,DISABLED,|15,PC3,DISABLED,|16,PD0,DISABLED,|,,,",
                       "p:"}),
              report(generator, loaded));
    delete loaded;
}

} // namespace
