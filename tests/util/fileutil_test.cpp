/*
 * Reads, writes and parses files in a temporary folder and checks the resulting bytes, the exact
 * error messages and what is left in the folder. Helpers in the fixture prepare and inspect files
 * with Qt directly, so that a fault in the functions under test cannot hide itself, and turn a
 * thrown IOException into text to compare. The saving tests install a process-wide hook that
 * records the steps of a save or makes one fail, and remove it afterwards. The XML tests go to
 * both sides of the limits on nesting, attributes and elements, and check the place named in the
 * refusal.
 */
#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

// Global because Qt's message handler is a plain function pointer and cannot carry state of its
// own.
QStringList debugLines;

// Messages of other types are dropped while this handler is installed.
void collectDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

// GoogleTest builds a new fixture for each test, so each has an empty folder of its own and tests
// can use the same file names.
class FileHelpers : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A failed ASSERT here leaves only this helper, not the test that called it; the test goes on
    // and fails later for want of its file. The QFile is closed, and so flushed, when the helper
    // returns.
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The marker tells a file that cannot be opened from an empty one, which gives an empty array.
    QByteArray content(const QString &name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return file.readAll();
    }

    // Returns a marker when the action succeeds, so a test can compare one string for both
    // outcomes; the XML table uses the marker as its sign of success. Exceptions of other types
    // pass through and fail the test.
    static std::string ioMessage(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const util::IOException &e) {
            return e.what();
        }
        return "<nothing thrown>";
    }

    // Deletes the folder and its content when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(FileHelpers, ReadsEveryByteUnchanged)
{
    // The length is given because the first byte is NUL, at which a plain C string would end.
    put("bytes.bin", QByteArray("\x00\xff\x0a", 3));
    const std::string bytes = util::readFile(path("bytes.bin"));
    EXPECT_EQ(bytes, std::string("\x00\xff\x0a", 3));
}

TEST_F(FileHelpers, ReadReportsTheFileInItsLoggingCategoryWhenSwitchedOn)
{
    put("bytes.bin", QByteArray("x"));
    debugLines.clear();
    // The handler and the filter rules are process-wide. Both are put back before the last check,
    // so that later tests log as before.
    const QtMessageHandler previous = qInstallMessageHandler(collectDebugLines);
    util::readFile(path("bytes.bin"));
    EXPECT_EQ(debugLines, QStringList()) << "off by default";
    QLoggingCategory::setFilterRules(QStringLiteral("zk.file.debug=true"));
    util::readFile(path("bytes.bin"));
    EXPECT_THROW(util::readFile(path("missing.bin")), util::IOException);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // One line from three reads: the first ran with the category off, and the third failed and
    // reported no read.
    EXPECT_EQ(debugLines, QStringList{"Read file \"" + path("bytes.bin") + "\""});
}

TEST_F(FileHelpers, ReadsCrLfWithoutTranslation)
{
    put("crlf.txt", QByteArray("a\r\nb"));
    EXPECT_EQ(util::readFile(path("crlf.txt")), "a\r\nb");
}

TEST_F(FileHelpers, EmptyFileReadsAsEmptyText)
{
    put("empty.bin", QByteArray());
    EXPECT_EQ(util::readFile(path("empty.bin")), "");
}

TEST_F(FileHelpers, ReadsBuiltInResource)
{
    // Six bytes: three letters, NUL, 0xff and a line feed. The explicit length carries the text
    // past the NUL.
    EXPECT_EQ(util::readFile(QStringLiteral(":/testdata/resource.bin")), std::string("res\0\377\n", 6));
}

TEST_F(FileHelpers, MissingFileNamesFileAndReason)
{
    const QString name = path("missing.bin");
    const std::string message = ioMessage([&] { util::readFile(name); });
    // Only the part before the reason is compared exactly, because the reason is the system's
    // wording; the size check then makes sure that there is one.
    const std::string prefix = "IOException: Could not open file " + name.toStdString() + " due to ";
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    EXPECT_GT(message.size(), prefix.size());
}

TEST_F(FileHelpers, MissingResourceFails)
{
    const std::string message = ioMessage([] { util::readFile(QStringLiteral(":/binaries/none.bin")); });
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(message.rfind("IOException: Could not open file :/binaries/none.bin due to ", 0), 0u) << message;
}

TEST_F(FileHelpers, RefusesFolderAndFifo)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    const std::string folder = ioMessage([&] { util::readFile(path("folder")); });
    EXPECT_EQ(folder.rfind("IOException: Could not open file " + path("folder").toStdString() + " due to ", 0), 0u)
        << folder;

    // A FIFO without a writer would block an open or read forever.
    ASSERT_EQ(mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    const std::string fifo = ioMessage([&] { util::readFile(path("fifo")); });
    EXPECT_EQ(fifo.rfind("IOException: Could not open file " + path("fifo").toStdString() + " due to ", 0), 0u) << fifo;
}

TEST_F(FileHelpers, RefusesFileOverTheSizeLimit)
{
    {
        // The block closes the file before it is read below.
        QFile file(path("huge.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: no disk space is used.
        ASSERT_TRUE(file.resize(util::maxReadFileSize + 1));
    }
    const std::string message = ioMessage([&] { util::readFile(path("huge.bin")); });
    EXPECT_EQ(message.rfind("IOException: Could not open file " + path("huge.bin").toStdString() + " due to ", 0), 0u)
        << message;

    // The limit is inclusive: a file of exactly maxReadFileSize bytes is read whole, and one byte
    // more is refused.
    QFile file(path("limit.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(util::maxReadFileSize));
    file.close();
    EXPECT_EQ(util::readFile(path("limit.bin")).size(), size_t(util::maxReadFileSize));
}

TEST_F(FileHelpers, WriteReplacesLongerContentWhole)
{
    // Ten bytes are replaced by three. Writing over the start without truncating would leave
    // "3456789" behind.
    put("out.bin", QByteArray("0123456789"));
    util::writeFile(path("out.bin"), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(content("out.bin"), QByteArray("\x00\x01\x02", 3));
}

TEST_F(FileHelpers, WriteCreatesFileAndLeavesNoTemporaryBehind)
{
    util::writeFile(path("new.bin"), "abc");
    EXPECT_EQ(content("new.bin"), QByteArray("abc"));
    // Hidden files are listed too, because the names of temporary files begin with a dot and would
    // otherwise be missed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.bin"});
}

TEST_F(FileHelpers, WriteIntoMissingFolderNamesFileAndReason)
{
    const QString name = path("no/such/folder/out.bin");
    const std::string message = ioMessage([&] { util::writeFile(name, "abc"); });
    // The message for writing has a colon after "file", the one for reading has none; the tests
    // hold both to the letter.
    const std::string prefix = "IOException: Could not open file: " + name.toStdString() + " due to ";
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    EXPECT_GT(message.size(), prefix.size());
}

TEST_F(FileHelpers, FailedWriteOverAFolderLeavesItAlone)
{
    // The inner folder makes the target a folder with content, and finding it afterwards shows
    // that nothing was cleared to make room for the file.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("target/inner"));
    EXPECT_THROW(util::writeFile(path("target"), "abc"), util::IOException);
    EXPECT_TRUE(QDir(path("target/inner")).exists());
}

// Files made new replace a link at their name; the usual save writes the file the link names.
TEST_F(FileHelpers, NewFilesReplaceALinkInsteadOfWritingThroughIt)
{
    put("target.txt", QByteArray("kept"));
    ASSERT_TRUE(QFile::link(path("target.txt"), path("new.bin")));
    // This link names a file that does not exist. Writing through it would create missing.txt,
    // which is checked below.
    ASSERT_TRUE(QFile::link(path("missing.txt"), path("dangling.bin")));
    util::writeFiles({{path("new.bin"), "abc"}, {path("dangling.bin"), "def"}}, util::ExistingEntry::Replace);
    EXPECT_EQ(content("target.txt"), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(path("missing.txt")));
    for (const char *name : {"new.bin", "dangling.bin"})
        EXPECT_FALSE(QFileInfo(path(QLatin1String(name))).isSymLink()) << name;
    EXPECT_EQ(content("new.bin"), QByteArray("abc"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"dangling.bin", "new.bin", "target.txt"}));

    // Without ExistingEntry::Replace the link is followed, so the new content lands in target.txt.
    ASSERT_TRUE(QFile::link(path("target.txt"), path("followed.bin")));
    util::writeFile(path("followed.bin"), "ghi");
    EXPECT_EQ(content("target.txt"), QByteArray("ghi"));
}

// A set of new files is whole or absent: a later one that cannot be put in place takes the earlier ones.
TEST_F(FileHelpers, NewFilesAreAllOrNone)
{
    // A folder stands where the second file should go, so the file cannot be renamed over it. The
    // listing below then has to be empty: neither first.bin nor a temporary file may remain.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("second.bin/inner"));
    const std::string message = ioMessage([&] {
        util::writeFiles({{path("first.bin"), "abc"}, {path("second.bin"), "def"}}, util::ExistingEntry::Replace);
    });
    EXPECT_EQ(message, "IOException: Could not save file " + path("second.bin").toStdString() + " due to Is a directory");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A set's new files are synced before any of them is renamed into place, and the folder after the renames.
std::vector<std::pair<util::FileStep, QString>> steps;

TEST_F(FileHelpers, NewFilesReachTheDiskBeforeTheyCommit)
{
    // The hook below captures nothing and records into this global list, so entries from an
    // earlier run have to go first.
    steps.clear();
    // Returning 0 lets the step go ahead; the next test returns an errno value to make a step
    // fail.
    util::setFileStepHook([](util::FileStep step, const QString &name) {
        steps.emplace_back(step, name);
        return 0;
    });
    util::writeFiles({{path("a.bin"), "abc"}, {path("b.bin"), "def"}, {path("set.dat"), "names"}},
                     util::ExistingEntry::Replace);
    // The hook would otherwise stay in force for the saves of later tests.
    util::setFileStepHook(nullptr);
    using S = util::FileStep;
    // The folder is synced once for the whole set, and the step carries the name of the last file,
    // set.dat.
    const std::vector<std::pair<util::FileStep, QString>> expected = {
        {S::SyncData, path("a.bin")},   {S::SyncData, path("b.bin")}, {S::SyncData, path("set.dat")},
        {S::Rename, path("a.bin")},     {S::Rename, path("b.bin")},   {S::Rename, path("set.dat")},
        {S::SyncFolder, path("set.dat")}};
    EXPECT_TRUE(steps == expected);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bin", "b.bin", "set.dat"}));
}

// After the renames the new files stay whatever the folder sync says: its failure is told apart from a save
// that did not happen. A failure the seam injects at an earlier step leaves none of them.
TEST_F(FileHelpers, AFailedFolderSyncLeavesTheNewFilesInPlaceAndSaysSo)
{
    // The old content shows whether the rename took place: afterwards the file must hold "abc"
    // although the save threw.
    put("a.bin", "old");
    // EIO is returned for the folder sync alone, so the data syncs and the renames go ahead. Its
    // system text is the "Input/output error" in the messages below.
    util::setFileStepHook(
        [](util::FileStep step, const QString &) { return step == util::FileStep::SyncFolder ? EIO : 0; });
    bool unconfirmed = false;
    std::string message;
    // Caught here and not through ioMessage, because the exact type and its reason() are part of
    // the check.
    try {
        util::writeFiles({{path("a.bin"), "abc"}, {path("set.dat"), "names"}}, util::ExistingEntry::Replace);
    } catch (const util::UnconfirmedSaveException &e) {
        unconfirmed = true;
        message = e.what();
        EXPECT_EQ(e.reason(), "Input/output error");
    }
    EXPECT_TRUE(unconfirmed);
    EXPECT_EQ(message, "IOException: Saved file " + path("set.dat").toStdString() +
                           " but could not confirm it on the disk due to Input/output error");
    EXPECT_EQ(content("a.bin"), QByteArray("abc"));
    EXPECT_EQ(content("set.dat"), QByteArray("names"));

    // Now the rename fails, before b.bin is in place. The folder must hold only the two files of
    // the first save, without b.bin or its temporary file.
    util::setFileStepHook(
        [](util::FileStep step, const QString &) { return step == util::FileStep::Rename ? EIO : 0; });
    message = ioMessage([&] { util::writeFiles({{path("b.bin"), "def"}}, util::ExistingEntry::Replace); });
    util::setFileStepHook(nullptr);
    EXPECT_EQ(message,
              "IOException: Could not save file " + path("b.bin").toStdString() + " due to Input/output error");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bin", "set.dat"}));
}

TEST(TemporaryFileName, HasTheExactForm)
{
    // The form is a dot, the target's name, ".zksave-" and exactly six letters or digits. "Ab3dE"
    // has five, "Ab3dE9x" seven and "Ab3d.9" a dot among them, so these are refused, and so is
    // ".zksave-Ab3dE9", which leaves no target name.
    const struct
    {
        const char *name;
        const char *of; // empty: no temporary file
    } cases[] = {
        {".flash-2.bin.zksave-Ab3dE9", "flash-2.bin"},
        {".state.dat.zksave-000000", "state.dat"},
        // Names a user gives copies, and the temporary files of earlier versions, are not the program's.
        {"flash-2.bin.zksave-Ab3dE9", ""},
        {"flash-2.bin.new-Ab3dE9", ""},
        {"state.dat.new-backup", ""},
        {".flash-2.bin.zksave-Ab3dE", ""},
        {".flash-2.bin.zksave-Ab3dE9x", ""},
        {".flash-2.bin.zksave-Ab3d.9", ""},
        {".flash-2.bin.zksav-Ab3dE9", ""},
        {".zksave-Ab3dE9", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(util::temporaryFileTarget(QLatin1String(c.name)), QLatin1String(c.of)) << c.name;
}

TEST_F(FileHelpers, ParsesWellFormedXmlAsLatin1)
{
    // The declaration says UTF-8, but the single byte 0xe9 before "<" is not valid UTF-8. Read as
    // Latin-1 it becomes U+00E9, which the last check expects.
    put("doc.xml", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><item>caf\xe9</item></root>\n"));
    const auto document = util::parseXmlFile(path("doc.xml"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->documentElement().tagName(), QStringLiteral("root"));
    EXPECT_EQ(document->documentElement().firstChildElement("item").text(), QString("caf") + QChar(0xE9));
}

// As editors save "UTF-8 with BOM", and with the line ends of old Macs.
TEST_F(FileHelpers, ParsesXmlWithAByteOrderMarkAndCrLineEnds)
{
    // Read as Latin-1 the mark would be three characters in front of the XML declaration, which
    // may stand only at the very start, so it has to be dropped before parsing.
    put("doc.xml", QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r<root>\r<item>x</item>\r</root>\r"));
    const auto document = util::parseXmlFile(path("doc.xml"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->documentElement().firstChildElement("item").text(), QStringLiteral("x"));
}

TEST_F(FileHelpers, MalformedXmlNamesFileLineAndColumn)
{
    // The item element is still open when the end tag of root comes.
    put("open.xml", QByteArray("<root>\n  <item>\n</root>\n"));
    const std::string message = ioMessage([&] { util::parseXmlFile(path("open.xml")); });
    const std::string prefix = "IOException: Error parsing " + path("open.xml").toStdString() + " (line ";
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    // The numbers and the wording are the parser's own, so only the shape is checked: a positive
    // line number, the column before the closing bracket and some text after it.
    const std::string rest = message.substr(prefix.size());
    // "<line> column <column>): <parser message>"
    const size_t column = rest.find(" column ");
    const size_t close = rest.find("): ");
    ASSERT_NE(column, std::string::npos) << message;
    ASSERT_NE(close, std::string::npos) << message;
    EXPECT_GT(std::stoi(rest.substr(0, column)), 0);
    EXPECT_GT(close + 3, column);
    EXPECT_GT(rest.size(), close + 3);
}

TEST_F(FileHelpers, XmlNestingIsBoundedBeforeTheParserDescends)
{
    // Exactly maxXmlNesting levels, all closed, must still parse.
    put("deepest.xml",
        QByteArray("<a>").repeated(util::maxXmlNesting) + QByteArray("</a>").repeated(util::maxXmlNesting));
    EXPECT_EQ(util::parseXmlFile(path("deepest.xml"))->documentElement().tagName(), QStringLiteral("a"));

    // 100,000 levels overflowed the stack of the document's recursive parser.
    for (const int levels : {util::maxXmlNesting + 1, 100000}) {
        // The elements are left open on purpose: the refusal comes at the 257th start tag, so the
        // missing end tags are not what is reported, and both depths give the same message.
        put("deep.xml", QByteArray("<a>").repeated(levels));
        // The 257th "<a>" ends in column 3 x 257 of the only line.
        EXPECT_EQ(ioMessage([&] { util::parseXmlFile(path("deep.xml")); }),
                  "IOException: Error parsing " + path("deep.xml").toStdString() +
                      " (line 1 column 771): elements nested deeper than 256 levels")
            << levels;
    }
    // An undeclared entity stops the reading before the nesting behind it reaches the parser.
    put("undeclared.xml", "<r>&undeclared;" + QByteArray("<a>").repeated(100000) + "</r>");
    EXPECT_EQ(ioMessage([&] {
                  util::parseXmlFile(path("undeclared.xml"));
              }).rfind("IOException: Error parsing " + path("undeclared.xml").toStdString() + " (line 1 column ", 0),
              0u);
}

// Elements and attributes are counted before the reader, which checks each attribute against all before
// it, sees them: one element with 1,000,000 attributes took minutes.
struct XmlBoundCase
{
    const char *name;
    QByteArray text;
    const char *fault; // empty: parsed
};

void PrintTo(const XmlBoundCase &c, std::ostream *os) { *os << c.name; }

// The names are numbered because an element may not repeat an attribute. An attribute takes 7
// characters up to a9 and 8 from a10 to a99, on which the columns in the table rest.
QByteArray attributes(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=\"1\"";
    return text;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the one from FileHelpers.
class XmlBound : public FileHelpers, public testing::WithParamInterface<XmlBoundCase>
{};

TEST_P(XmlBound, IsParsedOrRefusedWithItsPlace)
{
    put("bound.xml", GetParam().text);
    const std::string message = ioMessage([&] { util::parseXmlFile(path("bound.xml")); });
    const std::string fault = GetParam().fault;
    if (fault.empty())
        EXPECT_EQ(message, "<nothing thrown>");
    else
        EXPECT_EQ(message, "IOException: Error parsing " + path("bound.xml").toStdString() + " " + fault);
}

// The root counts as an element, so MostElements repeats "<e/>" one time less than the limit. In
// OneElementMore the 100,000th "<e/>" is one too many and starts at column 4 x 99,999 + 1 =
// 399,997. The entity gives 20 x 4,000 elements and the root, 80,001 in all, and stays below the
// limit. In the last row 27 characters precede the attributes instead of 2, so 509 becomes 534;
// its quotes are single because the entity's value stands in double ones.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlBound,
    testing::Values(
        XmlBoundCase{"MostAttributes", "<r" + attributes(util::maxXmlAttributes) + "/>", ""},
        // The 65th attribute's "=" is the 5th character of " a64=\"1\"", after "<r" and 10 attributes of 7 and 54 of 8
        // characters.
        XmlBoundCase{"OneAttributeMore", "<r" + attributes(util::maxXmlAttributes + 1) + "/>",
                     "(line 1 column 509): an element with more than 64 attributes"},
        XmlBoundCase{"MillionAttributes", "<r" + attributes(1000000) + "/>",
                     "(line 1 column 509): an element with more than 64 attributes"},
        // Quoted values hide their "=" and ">"; comments, CDATA and instructions hold no elements.
        XmlBoundCase{"MarkupInValuesCommentsAndSections",
                     "<?xml version=\"1.0\"?>\n<r a=\"x=y>z\" b='=='><!-- <c" + attributes(100) + "> --><![CDATA[<c" +
                         attributes(100) + ">]]><?pi " + attributes(100) + "?></r>",
                     ""},
        XmlBoundCase{"MostElements", "<r>" + QByteArray("<e/>").repeated(int(util::maxXmlElements) - 1) + "</r>", ""},
        XmlBoundCase{"OneElementMore", "<r>\n" + QByteArray("<e/>").repeated(int(util::maxXmlElements)) + "</r>",
                     "(line 2 column 399997): more than 100000 elements"},
        // Entities add what the raw text does not show; the reader counts their elements too.
        XmlBoundCase{"ElementsFromAnEntity",
                     "<!DOCTYPE r [<!ENTITY e \"" + QByteArray("<e/>").repeated(20) + "\">]><r>" +
                         QByteArray("&e;").repeated(4000) + "</r>",
                     ""},
        // An entity's value counts as if it stood in the document.
        XmlBoundCase{"AttributesInAnEntity",
                     "<!DOCTYPE r [<!ENTITY e \"<c" + attributes(100).replace('"', '\'') + "/>\">]><r>&e;</r>",
                     "(line 1 column 534): an element with more than 64 attributes"}),
    [](const testing::TestParamInfo<XmlBoundCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(FileHelpers, EmptyAndMissingXmlFail)
{
    // An empty file can be read, so it fails as a parsing error with a place, while a missing one
    // fails on opening with the same message as readFile.
    put("empty.xml", QByteArray());
    EXPECT_EQ(ioMessage([&] {
                  util::parseXmlFile(path("empty.xml"));
              }).rfind("IOException: Error parsing " + path("empty.xml").toStdString() + " (line ", 0),
              0u);
    EXPECT_EQ(ioMessage([&] {
                  util::parseXmlFile(path("none.xml"));
              }).rfind("IOException: Could not open file " + path("none.xml").toStdString() + " due to ", 0),
              0u);
}

} // namespace
