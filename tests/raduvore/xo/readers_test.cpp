// Reading oscillator data and mapping files: what the readers take, ignore and refuse.

#include "xo_messages.h"

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorloader.h"
#include "raduvore/xo/oscillatormapper.h"
#include "raduvore/xo/oscillatormapping.h"
#include "raduvore/xo/r1config.h"
#include "raduvore/xo/r1val.h"
#include "raduvore/xo/routconfig.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace {

// QString::number formats with up to six significant digits, so a stored 1E-6 reads 1e-06 and 32E6
// reads 3.2e+07. The expected strings in the tables rely on this form, and a difference beyond the
// sixth digit does not show.
QString number(double value) { return QString::number(value); }

// Taken by value because replace() changes its object in place. Only line feeds are rewritten, so
// a carriage return left in a code text would stay in the result and fail the comparison.
QString escaped(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\\n")); }

// The loaded records in one line: per oscillator its name, then gm=[code|gmMin|gmMax|f:min:max,...;...]
// and r1=[code|r1;...], "null" for a missing list; oscillators separated by " / ".
std::string describe(const OscillatorLoader &loader)
{
    // Texts are inserted without escaping the separators: the code "x = 1;" with gmMin 1E-6 gives
    // "x = 1;|1e-06". Expected strings have to be written with the same overlap.
    QStringList oscillators;
    for (const Oscillator *oscillator : loader.oscillators()) {
        QString text = oscillator->name() + QLatin1String(" gm=");
        // A missing list and an empty one stay distinct: an oscillator without gm_prog prints
        // gm=null, one with an empty gm_prog element prints gm=[].
        if (const GmProg *gmProg = oscillator->gmProg()) {
            QStringList settings;
            for (const GmConfig *setting : gmProg->configs()) {
                QStringList rows;
                for (const RoutConfig *row : setting->routs())
                    rows.append(number(row->frequency()) + ':' + number(row->min()) + ':' + number(row->max()));
                // The bar before the rows is written even when there are none, so a setting with
                // only gmMin 1 reads "|1|0|".
                settings.append(escaped(setting->code()) + '|' + number(setting->gmMin()) + '|' +
                                number(setting->gmMax()) + '|' + rows.join(','));
            }
            text += '[' + settings.join(';') + ']';
        } else {
            text += QLatin1String("null");
        }
        text += QLatin1String(" r1=");
        if (const R1Val *r1Val = oscillator->r1Val()) {
            QStringList options;
            for (const R1Config *option : r1Val->configs())
                options.append(escaped(option->code()) + '|' + number(option->r1()));
            text += '[' + options.join(';') + ']';
        } else {
            text += QLatin1String("null");
        }
        oscillators.append(text);
    }
    // With no oscillators the join gives an empty string, which is what the "no oscillators" case
    // expects.
    return oscillators.join(QLatin1String(" / ")).toStdString();
}

// The rows as type,family,revision,name separated by ";".
std::string describe(const QList<OscillatorMapping *> &rows)
{
    // Empty fields keep their commas, so a row that has only the family KP gives ",KP,," and a row
    // with nothing gives ",,,". An empty list gives an empty string and so differs from one empty
    // row.
    QStringList texts;
    for (const OscillatorMapping *row : rows)
        texts.append(QStringList{row->type(), row->family(), row->revision(), row->name()}.join(','));
    return texts.join(';').toStdString();
}

// Gives each test a temporary directory of its own, so fixtures of different tests cannot meet
// although they share one file name.
class ReaderTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // without a usable directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The file name is fixed, so two calls in one test use the same name. A test that needs two
    // fixtures side by side has to name them itself.
    QString write(const char *text) { return writeFixture(m_dir.path(), QStringLiteral("fixture.xml"), text); }

    // QTemporaryDir deletes the directory with its contents when the fixture object is destroyed,
    // also after a failed test.
    QTemporaryDir m_dir;
};

// ---- Oscillator data file ----

struct DataCase
{
    const char *label;
    const char *xml;
    const char *records;
};

// GoogleTest finds this overload through the namespace of DataCase, so it must stay beside the
// struct. Without it a failure would show the raw bytes of the struct instead of the label.
void PrintTo(const DataCase &c, std::ostream *os) { *os << c.label; }

// ReaderTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class DataReaderTable : public ReaderTest, public ::testing::WithParamInterface<DataCase>
{};

TEST_P(DataReaderTable, ReadsTheRecords)
{
    const OscillatorLoader loader(write(GetParam().xml));
    // describe() returns a std::string, so the comparison with the table's char pointer is by
    // content, not by address.
    EXPECT_EQ(describe(loader), GetParam().records);
}

// Each entry holds a label, the document and the expected describe() text. Two defaults are easily
// confused: a row with no frequency element gets 1e+09, but one whose frequency text is no number
// gets 0. Repeated lists are replaced, not merged: after two gm_prog elements only the setting of
// the second remains, and within its row frequency 5 then 6 and min 1 then 2 give 6:2:0.
const DataCase dataCases[] = {
    {"one oscillator whole",
     "<xodata><oscillator><name>A</name><gm_prog><config><code>x = 1;</code><gmmin>1E-6</gmmin>"
     "<gmmax>2E-6</gmmax><rout><frequency>32E6</frequency><min>1E3</min><max>2E3</max></rout>"
     "<rout><frequency>16E6</frequency><min>3E3</min><max>4E3</max></rout></config></gm_prog>"
     "<r1val><config><code>r;</code><r1>5E6</r1></config></r1val></oscillator></xodata>",
     "A gm=[x = 1;|1e-06|2e-06|3.2e+07:1000:2000,1.6e+07:3000:4000] r1=[r;|5e+06]"},
    {"empty code element and self-closed code",
     "<xodata><oscillator><name>A</name><gm_prog><config><code></code><gmmin>1</gmmin></config>"
     "<config><code/><gmmin>2</gmmin></config></gm_prog><r1val><config><code></code><r1>3</r1></config>"
     "</r1val></oscillator></xodata>",
     "A gm=[|1|0|;|2|0|] r1=[|3]"},
    {"code keeps its line breaks and blanks, entities resolved",
     "<xodata><oscillator><name>A</name><gm_prog><config><code>\nCMU-&gt;CTRL = a &amp; b;\n  </code>"
     "</config></gm_prog></oscillator></xodata>",
     "A gm=[\\nCMU->CTRL = a & b;\\n  |0|0|] r1=null"},
    {"carriage returns leave code texts",
     "<xodata><oscillator><name>A</name><gm_prog><config><code>\r\na;\r\n</code></config></gm_prog>"
     "<r1val><config><code>\r\nb;\r\n</code></config></r1val></oscillator></xodata>",
     "A gm=[\\na;\\n|0|0|] r1=[\\nb;\\n|0]"},
    {"name keeps its blanks", "<xodata><oscillator><name> LFXO-BP-C </name></oscillator></xodata>",
     " LFXO-BP-C  gm=null r1=null"},
    {"missing numbers read as 0, a row without frequency as 1e9",
     "<xodata><oscillator><name>A</name><gm_prog><config><rout></rout></config></gm_prog>"
     "<r1val><config/></r1val></oscillator></xodata>",
     "A gm=[|0|0|1e+09:0:0] r1=[|0]"},
    {"texts that are no numbers read as 0",
     "<xodata><oscillator><gm_prog><config><gmmin>abc</gmmin><gmmax>1,5</gmmax><rout><frequency>fast"
     "</frequency><min></min><max>-</max></rout></config></gm_prog><r1val><config><r1>1 2</r1></config>"
     "</r1val></oscillator></xodata>",
     " gm=[|0|0|0:0:0] r1=[|0]"},
    {"oscillator without children", "<xodata><oscillator/></xodata>", " gm=null r1=null"},
    {"empty lists", "<xodata><oscillator><name>A</name><gm_prog/><r1val></r1val></oscillator></xodata>",
     "A gm=[] r1=[]"},
    {"no oscillators", "<xodata/>", ""},
    {"duplicate names both loaded",
     "<xodata><oscillator><name>A</name></oscillator><oscillator><name>A</name></oscillator></xodata>",
     "A gm=null r1=null / A gm=null r1=null"},
    {"repeated single children: the last one wins",
     "<xodata><oscillator><name>first</name><name>second</name>"
     "<gm_prog><config><gmmin>1</gmmin></config></gm_prog><gm_prog><config><gmmin>2</gmmin><gmmin>3</gmmin>"
     "<code>a</code><code>b</code><rout><min>1</min><frequency>5</frequency><frequency>6</frequency>"
     "<min>2</min></rout></config></gm_prog><r1val><config><r1>7</r1></config></r1val>"
     "<r1val><config><r1>8</r1><r1>9</r1></config></r1val></oscillator></xodata>",
     "second gm=[b|3|0|6:2:0] r1=[|9]"},
    {"other elements, comments, attributes and text ignored",
     "<xodata version=\"2\"><!-- c --><other><oscillator><name>hidden</name></oscillator></other>text"
     "<oscillator kind=\"x\"><extra>1</extra><name a=\"b\">A</name><!-- c --><gm_prog x=\"1\"><unknown/>"
     "<config y=\"2\"><gm>5</gm><gmmin unit=\"A/V\">1</gmmin><rout><!-- c --><freq>1</freq><max>2</max>"
     "</rout></config></gm_prog></oscillator></xodata>",
     "A gm=[|1|0|1e+09:0:2] r1=null"},
    {"an oscillator inside gm_prog is not read",
     "<xodata><oscillator><name>A</name><gm_prog><oscillator><name>B</name></oscillator></gm_prog>"
     "</oscillator></xodata>",
     "A gm=[] r1=null"},
    {"tag names are case-sensitive",
     "<xodata><Oscillator><name>A</name></Oscillator><oscillator><NAME>B</NAME><gm_prog><Config/></gm_prog>"
     "</oscillator></xodata>",
     " gm=[] r1=null"},
};

// No name generator is given, so the tests are numbered by position in the table. Inserting an
// entry in the middle renumbers the ones after it, which matters to filters that select by number.
INSTANTIATE_TEST_SUITE_P(Cases, DataReaderTable, ::testing::ValuesIn(dataCases));

// Two of the three oscillators share a name and the middle one has blanks around its name, so one
// fixture covers duplicates, letter case and padding.
TEST_F(ReaderTest, DataFindComparesNamesExactly)
{
    const OscillatorLoader loader(write("<xodata><oscillator><name>LFXO-BP-C</name><r1val/></oscillator>"
                                        "<oscillator><name> LFXO-KP-C </name></oscillator>"
                                        "<oscillator><name>LFXO-BP-C</name></oscillator></xodata>"));
    // Fatal on purpose, because the checks below index positions 0 and 1 of the list.
    ASSERT_EQ(loader.oscillators().size(), 3);
    // Duplicates: the earlier one.
    EXPECT_EQ(loader.find(QStringLiteral("LFXO-BP-C")), loader.oscillators().at(0));
    // Letter case counts here, unlike in OscillatorMapper::find, which ignores it.
    EXPECT_EQ(loader.find(QStringLiteral("lfxo-bp-c")), nullptr);
    // The blanks around the name survive loading, so only the padded argument in the next check
    // finds this oscillator.
    EXPECT_EQ(loader.find(QStringLiteral("LFXO-KP-C")), nullptr);
    EXPECT_EQ(loader.find(QStringLiteral(" LFXO-KP-C ")), loader.oscillators().at(1));
    // Qt treats a null string as equal to an empty one, and none of the three names is empty, so
    // nothing matches.
    EXPECT_EQ(loader.find(QString()), nullptr);
    // The list keeps document order and repeats the duplicate name, so it runs parallel to
    // oscillators().
    EXPECT_EQ(loader.names(), QStringList({"LFXO-BP-C", " LFXO-KP-C ", "LFXO-BP-C"}));
}

TEST_F(ReaderTest, DataWithAnotherRootIsReportedAndReadWhole)
{
    const QString path = write("<xomapping><oscillator><name>A</name></oscillator>"
                               "<oscillator><name>B</name></oscillator></xomapping>");
    // The log has to exist before the loader, since the constructor does the reading and writes
    // the message.
    XoMessages log;
    const OscillatorLoader loader(path);
    // The whole list is compared, so a second message would fail the test as well as a missing
    // one.
    EXPECT_EQ(log.messages(), QStringList{"Root tag name: \"xomapping\" (expected \"xodata\")"});
    EXPECT_EQ(loader.names(), QStringList({"A", "B"}));
}

TEST_F(ReaderTest, DataWithTheRightRootWritesNoMessage)
{
    const QString path = write("<xodata><oscillator><name>A</name></oscillator></xodata>");
    XoMessages log;
    const OscillatorLoader loader(path);
    // The collected messages are streamed into the failure text, so an unexpected one can be read
    // straight from the test output.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

// ---- Oscillator mapping file ----

struct MappingCase
{
    const char *label;
    const char *xml;
    const char *rows;
};

void PrintTo(const MappingCase &c, std::ostream *os) { *os << c.label; }

class MappingReaderTable : public ReaderTest, public ::testing::WithParamInterface<MappingCase>
{};

TEST_P(MappingReaderTable, ReadsTheRows)
{
    const OscillatorMapper mapper(write(GetParam().xml));
    EXPECT_EQ(describe(mapper.mappings()), GetParam().rows);
}

// Expected rows always read type, family, revision, name, whatever the order in the document: name
// N, revision R, family F, type T gives "T,F,R,N". In the case with extra content the DOCTYPE
// names a DTD that the test does not write, so loading has to work without it, and the nested
// mapping neither overrides the outer type nor adds a row.
const MappingCase mappingCases[] = {
    {"rows in document order",
     "<xomapping><mapping><type>LFXO</type><family>KP</family><revision>D</revision><name>LFXO-KP-D</name>"
     "</mapping><mapping><type>HFXO</type><family>BP</family><revision>C</revision><name>HFXO-BP-C</name>"
     "</mapping></xomapping>",
     "LFXO,KP,D,LFXO-KP-D;HFXO,BP,C,HFXO-BP-C"},
    {"children in any order",
     "<xomapping><mapping><name>N</name><revision>R</revision><family>F</family><type>T</type></mapping>"
     "</xomapping>",
     "T,F,R,N"},
    {"missing children stay empty", "<xomapping><mapping><family>KP</family></mapping><mapping/></xomapping>",
     ",KP,,;,,,"},
    {"texts are neither trimmed nor case-folded",
     "<xomapping><mapping><type> lfxo</type><family>Bp </family><revision>c</revision><name>x </name>"
     "</mapping></xomapping>",
     " lfxo,Bp ,c,x "},
    {"repeated children: the last one wins",
     "<xomapping><mapping><type>A</type><type>B</type><family>C</family><family>D</family></mapping>"
     "</xomapping>",
     "B,D,,"},
    {"extra children, attributes, comments and other elements ignored",
     "<!DOCTYPE xomapping SYSTEM \"dtd/none.dtd\"><xomapping v=\"1\"><!-- c --><row><type>X</type></row>"
     "<mapping id=\"7\"><note>n</note><type t=\"u\">LFXO</type><!-- c --><family>KP</family>"
     "<revision>C</revision><name>LFXO-KP-C</name><mapping><type>inner</type></mapping></mapping>"
     "</xomapping>",
     "LFXO,KP,C,LFXO-KP-C"},
    {"duplicates kept", "<xomapping><mapping><type>T</type></mapping><mapping><type>T</type></mapping></xomapping>",
     "T,,,;T,,,"},
    {"no rows", "<xomapping/>", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, MappingReaderTable, ::testing::ValuesIn(mappingCases));

struct FindCase
{
    // Family comes before type here because find() takes them in that order, while the rows from
    // describe() start with the type.
    const char *family;
    const char *type;
    const char *rows;
};

// The quotes make blanks and empty arguments visible, such as the trailing blank in "BP ".
void PrintTo(const FindCase &c, std::ostream *os) { *os << '"' << c.family << "\" \"" << c.type << '"'; }

// Needs no temporary directory, since the mapper is built without a path.
class ShippedMappingFind : public ::testing::TestWithParam<FindCase>
{};

TEST_P(ShippedMappingFind, ReturnsTheRowsOfFamilyAndType)
{
    // Without a path the mapper reads its default mapping, so the expected rows depend on that
    // data and must change along with it.
    const OscillatorMapper mapper;
    EXPECT_EQ(describe(mapper.find(QLatin1String(GetParam().family), QLatin1String(GetParam().type))), GetParam().rows);
}

// The CP rows show why a name cannot be put together from family and revision: CP revision B leads
// to LFXO-KP-C. "B" and "LFX" return nothing because the whole text must match, not just its
// start, and the last entry shows that swapped arguments find nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ShippedMappingFind,
                         ::testing::Values(FindCase{"KP", "LFXO", "LFXO,KP,C,LFXO-KP-C;LFXO,KP,D,LFXO-KP-D"},
                                           FindCase{"CP", "LFXO", "LFXO,CP,B,LFXO-KP-C;LFXO,CP,C,LFXO-KP-D"},
                                           FindCase{"BP", "HFXO", "HFXO,BP,C,HFXO-BP-C"},
                                           FindCase{"MP", "LFXO", "LFXO,MP,C,LFXO-BP-C;LFXO,MP,D,LFXO-BP-D"},
                                           FindCase{"BP", "LFXO", "LFXO,BP,C,LFXO-BP-C;LFXO,BP,D,LFXO-BP-D"},
                                           FindCase{"bp", "lfxo", "LFXO,BP,C,LFXO-BP-C;LFXO,BP,D,LFXO-BP-D"},
                                           FindCase{"cP", "HfXo", "HFXO,CP,B,HFXO-KP-C"}, FindCase{"B", "LFXO", ""},
                                           FindCase{"BP ", "LFXO", ""}, FindCase{"BP", "LFX", ""},
                                           FindCase{"FP", "HFXO", ""}, FindCase{"", "", ""},
                                           FindCase{"LFXO", "KP", ""}));

TEST_F(ReaderTest, MappingFindFoldsTheCaseOfTheFileToo)
{
    const OscillatorMapper mapper(
        write("<xomapping><mapping><type>lFxO</type><family>Bp</family><revision>C</revision></mapping>"
              "<mapping><type>LFXO</type><revision>E</revision></mapping>"
              "<mapping><family>BP</family><revision>F</revision></mapping></xomapping>"));
    // Case is ignored for the comparison only; the row comes back in the spelling of the file.
    EXPECT_EQ(describe(mapper.find(QStringLiteral("BP"), QStringLiteral("LFXO"))), "lFxO,Bp,C,");
    // A row with an empty family or type is found only with an empty argument.
    EXPECT_EQ(describe(mapper.find(QString(), QStringLiteral("lfxo"))), "LFXO,,E,");
    // An empty argument is no wildcard: the first row also has family Bp, but its type is lFxO, so
    // only the row without a type is returned.
    EXPECT_EQ(describe(mapper.find(QStringLiteral("bp"), QString())), ",BP,F,");
}

TEST_F(ReaderTest, MappingWithAnotherRootIsReportedAndReadWhole)
{
    const QString path = write("<xodata><mapping><type>A</type></mapping><mapping><type>B</type></mapping>"
                               "</xodata>");
    XoMessages log;
    const OscillatorMapper mapper(path);
    EXPECT_EQ(log.messages(), QStringList{"Root tag name: \"xodata\" (expected \"xomapping\")"});
    // Both rows arrive, so an unexpected root name leads to a message but does not stop the
    // reading.
    EXPECT_EQ(describe(mapper.mappings()), "A,,,;B,,,");
}

// ---- Files that cannot be read ----

std::string failureOf(const std::function<void()> &load)
{
    // Only util::IOException is turned into text. Another exception type passes through to
    // GoogleTest and fails the test there.
    try {
        load();
    } catch (const util::IOException &e) {
        return e.what();
    }
    // This text fits neither the prefix nor the pattern checked below, so a load that unexpectedly
    // succeeds fails the test.
    return "no error";
}

TEST_F(ReaderTest, MissingFilesRaiseTheOpenError)
{
    // The directory exists but the file is never written, so opening it is the step that fails.
    const QString path = m_dir.filePath(QStringLiteral("missing.xml"));
    // The reason after "due to" comes from the system and may differ between platforms, so only
    // the part before it is fixed here.
    const std::string prefix = "IOException: Could not open file " + path.toStdString() + " due to ";
    for (const std::string &message :
         {failureOf([&] { OscillatorLoader loader(path); }), failureOf([&] { OscillatorMapper mapper(path); })}) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test that does not scan the rest.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        // A message longer than the prefix proves that some reason follows it.
        EXPECT_GT(message.size(), prefix.size()) << message;
    }
}

TEST_F(ReaderTest, IllFormedFilesRaiseTheParseErrorWithItsPlace)
{
    // Pairs a broken document with the line number that the error must report.
    struct Damaged
    {
        QByteArray xml;
        int line;
    };
    // Refused before the parser descends: the 257th level on one line, and on a line of its own.
    const QByteArray deepOnOneLine = QByteArray("<xodata>").repeated(100000);
    const QByteArray deepOnLines = "<xodata>\n" + QByteArray("<oscillator>\n").repeated(300);
    const Damaged damaged[] = {
        {"<xodata>\n  <oscillator>\n</xodata>\n", 3},
        {"", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<xomapping>\n  <mapping>\n  </mapping>\n", 5},
        {"<xodata>\n<name>a < b</name>\n</xodata>\n", 2},
        {"<xodata/>\n<xodata/>\n", 2},
        {deepOnOneLine, 1},
        {deepOnLines, 257},
    };
    for (const Damaged &d : damaged) {
        // Passed as a zero-terminated string, so an entry with a zero byte inside would be cut
        // short there.
        const QString path = write(d.xml.constData());
        // The path is escaped because it contains characters with a meaning in patterns, such as
        // the dot in fixture.xml. The line must match exactly, while the column may be any number
        // and the parser's wording any non-empty text.
        const QRegularExpression pattern(QStringLiteral("^IOException: Error parsing %1 \\(line %2 column \\d+\\): .+$")
                                             .arg(QRegularExpression::escape(path))
                                             .arg(d.line));
        // Each document goes to both readers whatever its root name, since a parse error has to be
        // raised by either of them.
        for (const std::string &message :
             {failureOf([&] { OscillatorLoader loader(path); }), failureOf([&] { OscillatorMapper mapper(path); })}) {
            // Only the first 200 bytes are printed, because the fixture with 100000 start tags is
            // 800000 bytes long.
            EXPECT_TRUE(pattern.match(QString::fromStdString(message)).hasMatch())
                << d.xml.left(200).constData() << " gave: " << message;
        }
    }
}

} // namespace
