/*
 * Checks the session writer and reader against each other: states are built in memory, written to
 * a temporary folder, read back as bytes or through a device, and compared by their contents.
 * Texts that are refused or read in a special way come from one valid session, which `changed`
 * alters by text replacement. Reading gives elements and building states from them is a second
 * step, so a session can read well while single states are refused. Cases that need a file-size
 * limit, a small disk or an address-space limit run a second process of this same program, which
 * reports to its parent through printed lines.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>

#include "application.h"
#include "collidingnames.h"
#include "definitionsenvironment.h"
#include "glucosedemo.h"
#include "programrun.h"
#include "sessionfile_support.h"

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

// Walks the list and compares the "name" text exactly, case included. It gives nullptr when
// nothing matches; most callers name a component of the Pellow family and use the result at once,
// while `component` relies on the null to go on from clocks to peripherals.
Component *byName(const QList<Component *> &components, const QString &name)
{
    for (Component *component : components) {
        if (component->text(QStringLiteral("name")) == name)
            return component;
    }
    return nullptr;
}

// The text is pasted into a Configuration tag, so it must consist of well-formed attributes with
// quoted values, such as Frequency="7MHz". A text that does not parse fails the assertion, which
// leaves this function but not its caller, so the component then keeps its earlier settings.
void configure(Component *component, const QString &configuration)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral("<Component><Configuration %1/></Component>").arg(configuration)));
    component->loadConfiguration(document.documentElement());
}

// The two states of the writer's golden file.
std::vector<std::unique_ptr<State>> goldenStates()
{
    std::vector<std::unique_ptr<State>> states;
    // HFRCO is not switched on by a call here, yet the golden text lists it for this state, while
    // TIMER0 has to be enabled explicitly.
    states.push_back(std::make_unique<State>(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("Measure"),
                                             0.1, true, 2.5e-5));
    configure(byName(states[0]->clocks(), QStringLiteral("HFRCO")), QStringLiteral("Frequency=\"7MHz\""));
    byName(states[0]->peripherals(), QStringLiteral("TIMER0"))->setEnabled(true);
    // 85320.00000000003 takes 16 significant digits; written with 15 it would shrink to 85320, so
    // it shows that durations keep their precision. The 0.004 belongs to an external current that
    // is not used, and the golden text has no externalCurrent for this state.
    states.push_back(std::make_unique<State>(QStringLiteral("EM2"), QStringLiteral("Pellow"), QStringLiteral("Sleep"),
                                             85320.00000000003, false, 0.004));
    byName(states[1]->clocks(), QStringLiteral("LFXO"))->setEnabled(true);
    byName(states[1]->peripherals(), QStringLiteral("RTC"))->setEnabled(true);
    return states;
}

// The list borrows its pointers: the vector keeps ownership and has to outlive every use of the
// list.
QList<const State *> pointers(const std::vector<std::unique_ptr<State>> &states)
{
    QList<const State *> list;
    for (const auto &state : states)
        list.append(state.get());
    return list;
}

// Each tag's attributes in name order, so texts compare whatever order the writer chose.
QString attributesByName(const QString &text)
{
    // Three groups: the indent with the tag's name, the whole run of attributes, and the closing
    // "/>" or ">". Closing tags and the document type do not match and pass through unchanged.
    static const QRegularExpression tagLine(QStringLiteral("^( *<\\w+)((?: [\\w]+=\"[^\"]*\")*)(/?>)$"));
    static const QRegularExpression attribute(QStringLiteral(" [\\w]+=\"[^\"]*\""));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QRegularExpressionMatch m = tagLine.match(line);
        if (!m.hasMatch())
            continue;
        // A repeated group would keep just its last repetition, so the run of attributes is
        // captured whole and split by the second expression. Each piece keeps its leading blank,
        // which is why the join below needs no separator. For example, type, parallel and series
        // of a Dezuruv line come out as parallel, series, type.
        QStringList attributes;
        auto it = attribute.globalMatch(m.captured(2));
        while (it.hasNext())
            attributes.append(it.next().captured(0));
        attributes.sort();
        line = m.captured(1) + attributes.join(QString()) + m.captured(3);
    }
    return lines.join(QLatin1Char('\n'));
}

// A function that returns a value cannot use the ASSERT macros, so a file that does not open is
// recorded as a failure and yields empty bytes, and the caller's comparison still runs.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

TEST(SessionFileWriter, Golden)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("golden.zkb"));
    const auto states = goldenStates();
    // The session name holds an ampersand, quotes and a less-than sign, so the expected text shows
    // each of them written as its entity.
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("R&D \"night\" <run"), QStringLiteral("Pellow"),
                                   QStringLiteral("CR2032"), 2, 3, pointers(states)));
    const QByteArray bytes = fileBytes(path);

    // The order of attributes in this text does not count, because both sides go through
    // attributesByName before they are compared. The order of elements does: components follow
    // their state's clocks first, then its peripherals, and a component without a chosen setting
    // carries just enabled.
    const QByteArray expected =
        "<!DOCTYPE zKDezuruvML>\n"
        "<SaveData>\n"
        " <Version version=\"1\"/>\n"
        " <SessionInfo sessionName=\"R&amp;D &quot;night&quot; &lt;run\" familyName=\"Pellow\"/>\n"
        " <Dezuruv type=\"CR2032\" parallel=\"2\" series=\"3\"/>\n"
        " <State description=\"Measure\" energyMode=\"EM0\" stateDuration=\"0.1\" "
        "useExternalCurrent=\"1\" externalCurrent=\"2.5e-05\">\n"
        "  <Component name=\"HFRCO\">\n"
        "   <Configuration enabled=\"true\" Frequency=\"7MHz\"/>\n"
        "  </Component>\n"
        "  <Component name=\"TIMER0\">\n"
        "   <Configuration enabled=\"true\"/>\n"
        "  </Component>\n"
        " </State>\n"
        " <State description=\"Sleep\" energyMode=\"EM2\" stateDuration=\"85320.00000000003\" "
        "useExternalCurrent=\"0\">\n"
        "  <Component name=\"LFXO\">\n"
        "   <Configuration enabled=\"true\"/>\n"
        "  </Component>\n"
        "  <Component name=\"RTC\">\n"
        "   <Configuration enabled=\"true\"/>\n"
        "  </Component>\n"
        " </State>\n"
        "</SaveData>\n";
    // Framing byte for byte: no BOM, no declaration, LF only, a final LF.
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE zKDezuruvML>\n<SaveData>\n"));
    EXPECT_TRUE(bytes.endsWith("</SaveData>\n"));
    EXPECT_FALSE(bytes.contains('\r'));
    // Empty elements must close as "/>" with no blank before the slash.
    EXPECT_FALSE(bytes.contains(" />"));
    // This comparison accepts any attribute order; the order itself is pinned by the stored
    // fixture in the next test.
    EXPECT_EQ(attributesByName(QString::fromUtf8(bytes)).toStdString(),
              attributesByName(QString::fromUtf8(expected)).toStdString());
    // The writer's text is what the file holds.
    EXPECT_EQ(bytes, SessionFile::text(QStringLiteral("R&D \"night\" <run"), QStringLiteral("Pellow"),
                                       QStringLiteral("CR2032"), 2, 3, pointers(states)));
}

// The golden states and a third without any enabled component, whose description needs references.
std::vector<std::unique_ptr<State>> fixtureStates()
{
    auto states = goldenStates();
    // The tab and the line break must be written as character references: an XML parser turns the
    // bare characters into blanks inside an attribute value, and the description would come back
    // changed.
    states.push_back(std::make_unique<State>(QStringLiteral("EM2"), QStringLiteral("Pellow"),
                                             QStringLiteral("\u00dcber\tNacht\n\u20ac > 1"), 1e-6, false, 0.001));
    // Components that the energy mode leaves enabled are switched off too, so that this state is
    // written without any Component child.
    for (QList<Component *> *list : {&states.back()->clocks(), &states.back()->peripherals()}) {
        for (Component *component : qAsConst(*list))
            component->setEnabled(false);
    }
    return states;
}

// Every save of one session gives the same bytes: those of the file written by hand, whose attributes
// stand in the writer's one order.
TEST(SessionFileWriter, SavesAreByteIdenticalToTheStoredFixture)
{
    // ZOVOVOVER_TEST_DATA has to expand to a string literal, since it is joined with the file's
    // name at compile time.
    QFile fixture(QStringLiteral(ZOVOVOVER_TEST_DATA "/fixed_order.zkb"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    QTemporaryDir dir;
    const auto states = fixtureStates();
    QByteArray saved[2];
    // Both rounds write to the same path, so the second save replaces the first one's file. Equal
    // bytes therefore also show that saving neither appends to what was there nor alters the
    // states it takes.
    for (QByteArray &bytes : saved) {
        const QString path = dir.filePath(QStringLiteral("saved.zkb"));
        ASSERT_TRUE(SessionFile::write(path, QStringLiteral("R&D \"night\" <run"), QStringLiteral("Pellow"),
                                       QStringLiteral("CR2032"), 2, 3, pointers(states)));
        bytes = fileBytes(path);
    }
    EXPECT_EQ(saved[0].toStdString(), expected.toStdString());
    EXPECT_EQ(saved[1], saved[0]);

    // The fixture reads back as the states it was written from; an external current not used is not
    // written and reads as 0.001 A.
    SessionFile session;
    ASSERT_EQ(readSession(expected, &session), 0);
    const auto read = buildStates(session);
    ASSERT_EQ(read.size(), states.size());
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_TRUE(read[i]);
        // The expectation is adjusted rather than the result: the second state was built with
        // 0.004 A unused, the file does not carry that value, and the reader's default takes its
        // place.
        StateContents written = contentsOf(*states[i]);
        if (!written.useExternalCurrent)
            written.externalCurrent = QStringLiteral("0.001");
        EXPECT_EQ(contentsOf(*read[i]), written) << i;
    }
}

// Even with no states the header elements are written, in this order, and the result opens again
// as a session with an empty list.
TEST(SessionFileWriter, SessionWithoutStatesHasThreeChildren)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.zkb"));
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("empty"), QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1,
                                   1, {}));
    const QByteArray bytes = fileBytes(path);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(bytes));
    QStringList children;
    // Walks the root's direct element children; text and comments between them are passed over.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children.append(e.tagName());
    EXPECT_EQ(children, (QStringList{"Version", "SessionInfo", "Dezuruv"}));

    SessionFile session;
    ASSERT_EQ(readSession(bytes, &session), 0);
    EXPECT_EQ(session.sessionName, QStringLiteral("empty"));
    EXPECT_TRUE(session.states.isEmpty());
}

TEST(SessionFileWriter, EmptyNameIsWrittenAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unnamed.zkb"));
    // A null QString is written as an empty attribute, not left out. The difference matters on
    // reading, where a SessionInfo without sessionName is refused with -4 but an empty name is
    // accepted.
    ASSERT_TRUE(SessionFile::write(path, QString(), QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1, 1, {}));
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.contains("sessionName=\"\"")) << bytes.constData();
    SessionFile session;
    ASSERT_EQ(readSession(bytes, &session), 0);
    // Qt treats null and empty strings as equal, so this holds whichever of the two the reader
    // gives.
    EXPECT_EQ(session.sessionName, QString());
    EXPECT_EQ(session.familyName, QStringLiteral("Pellow"));
}

TEST(SessionFileRoundTrip, StatesComeBackAsSaved)
{
    auto states = goldenStates();
    // The description mixes markup characters, characters of two and four UTF-8 bytes, a tab and a
    // CR LF pair. The pair must come back as two characters, although XML line-end handling would
    // fold an unescaped one into a single LF.
    states.push_back(std::make_unique<State>(
        QStringLiteral("EM1"), QStringLiteral("Pellow"),
        QString::fromUtf8("Tom & \"Jerry\" <cat> \xc3\xa9t\xc3\xa9\tline\r\nnext \xf0\x9f\x94\x8b"), 1.0 / 3.0, true,
        0.0123456789012345678));
    // The clock is moved from HFRCO to HFXO, so the file names HFXO and says nothing of HFRCO. The
    // last check of this test then sees the frequency that HFRCO's definition gives it.
    byName(states[2]->clocks(), QStringLiteral("HFXO"))->setEnabled(true);
    byName(states[2]->clocks(), QStringLiteral("HFRCO"))->setEnabled(false);
    configure(byName(states[2]->clocks(), QStringLiteral("HFXO")), QStringLiteral("Frequency=\"32MHz\""));
    byName(states[2]->peripherals(), QStringLiteral("USART1"))->setEnabled(true);
    byName(states[2]->peripherals(), QStringLiteral("ADC"))->setEnabled(true);
    // Not used: not written, read back as the default 0.001 A.
    states.push_back(
        std::make_unique<State>(QStringLiteral("EM3"), QStringLiteral("Pellow"), QString(), 2e-7, false, 0.5));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.zkb"));
    // Parallel and series differ, so exchanging the two attributes on either side would be
    // noticed.
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("round trip"), QStringLiteral("Pellow"),
                                   QStringLiteral("Alkaline AA"), 4, 2, pointers(states)));
    SessionFile session;
    ASSERT_EQ(readSession(fileBytes(path), &session), 0);
    EXPECT_EQ(session.sessionName, QStringLiteral("round trip"));
    EXPECT_EQ(session.familyName, QStringLiteral("Pellow"));
    EXPECT_EQ(session.dezuruvType, QStringLiteral("Alkaline AA"));
    EXPECT_EQ(session.parallel, 4);
    EXPECT_EQ(session.series, 2);
    const auto read = buildStates(session);
    ASSERT_EQ(read.size(), states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        ASSERT_TRUE(read[i]) << i;
        // contentsOf turns reals into text of 16 significant digits, so values such as 1/3 are
        // compared at that precision and not bit by bit.
        StateContents expected = contentsOf(*states[i]);
        if (!expected.useExternalCurrent)
            expected.externalCurrent = QStringLiteral("0.001");
        EXPECT_EQ(contentsOf(*read[i]), expected) << i;
    }
    // A component left disabled keeps its definition's values.
    EXPECT_EQ(byName(read[2]->clocks(), QStringLiteral("HFRCO"))->configurationValue(QStringLiteral("Frequency")),
              QVariant(QStringLiteral("14MHz")));
}

// The reader takes the text a piece at a time: characters of two, three and four bytes, line ends
// and markup characters across the pieces' edges read back whole.
TEST(SessionFileRoundTrip, LongDescriptionsReadBackWhole)
{
    // One pattern is 12 UTF-16 units long: one each for the micro and euro signs, two for the
    // character beyond U+FFFF, and eight for the rest. Its characters take one to four bytes in
    // UTF-8.
    const QString pattern =
        QStringLiteral("\u00b5\u20ac") + QString::fromUcs4(U"\U0001F50B") + QStringLiteral("&<\">\n\t x");
    std::vector<std::unique_ptr<State>> states;
    // The lengths are lower bounds, since whole patterns are appended: 70000 gives 70008 units
    // (5834 patterns), 131071 gives 131076 (10923 patterns) and 3 gives a single pattern of 12.
    // The patterns are never cut, so no surrogate pair is split by the test itself.
    for (int length : {70000, 131071, 3}) {
        QString description;
        while (description.size() < length)
            description += pattern;
        states.push_back(
            std::make_unique<State>(QStringLiteral("EM1"), QStringLiteral("Pellow"), description, 2.0, false, 0.001));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.zkb"));
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("long"), QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1,
                                   1, pointers(states)));
    SessionFile session;
    ASSERT_EQ(readSession(fileBytes(path), &session), 0);
    const auto read = buildStates(session);
    ASSERT_EQ(read.size(), states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        ASSERT_TRUE(read[i]) << i;
        EXPECT_EQ(read[i]->description(), states[i]->description()) << i;
    }
}

TEST(SessionFileRoundTrip, CharactersXmlCannotHoldAreLeftOut)
{
    // XML 1.0 has no way to hold these four, not even as references: two control characters, a
    // surrogate without its partner, and U+FFFF. They are dropped one by one and the letters
    // around them stay, which leaves "abcd".
    const QString description = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1b) +
                                QStringLiteral("c") + QChar(0xd800) + QStringLiteral("d") + QChar(0xffff);
    State state(QStringLiteral("EM2"), QStringLiteral("Pellow"), description, 1.0, false, 0.001);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("controls.zkb"));
    // The session's name is filtered in the same way as a description.
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("x") + QChar(0x07), QStringLiteral("Pellow"),
                                   QStringLiteral("CR2016"), 1, 1, {&state}));
    SessionFile session;
    ASSERT_EQ(readSession(fileBytes(path), &session), 0);
    EXPECT_EQ(session.sessionName, QStringLiteral("x"));
    const auto states = buildStates(session);
    ASSERT_EQ(states.size(), 1u);
    ASSERT_TRUE(states[0]);
    EXPECT_EQ(states[0]->description(), QStringLiteral("abcd"));
}

// Writes the golden states as the file an old session left; its bytes, empty when it was not written.
QByteArray writeGolden(const QString &path)
{
    // The states live until the end of this function, which covers the write; the file is then
    // read from disk, so the caller gets what was really stored.
    const auto states = goldenStates();
    if (!SessionFile::write(path, QStringLiteral("old"), QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1, 1,
                            pointers(states)))
        return QByteArray();
    return fileBytes(path);
}

// The write-failure child: writes a larger session over the given file under the file-size limit.
TEST(SessionFileChild, WriteOverAnExistingFile)
{
    // The path comes from the parent through the environment. In an ordinary run of the whole
    // program the variable is not set and the case skips itself.
    const QString path = qEnvironmentVariable("ZK_SESSION_WRITE_CHILD");
    if (path.isEmpty())
        GTEST_SKIP() << "run by SessionFileSave";
    std::vector<std::unique_ptr<State>> states;
    // Each state element takes more than 80 bytes, so a hundred of them go well beyond the 4096
    // bytes that the parent allows.
    for (int i = 0; i < 100; ++i) {
        states.push_back(std::make_unique<State>(QStringLiteral("EM0"), QStringLiteral("Pellow"),
                                                 QStringLiteral("state %1").arg(i), 1.0 + i, false, 0.001));
    }
    const bool written = SessionFile::write(path, QStringLiteral("larger"), QStringLiteral("Pellow"),
                                            QStringLiteral("CR2016"), 1, 1, pointers(states));
    // The case passes whether or not the write succeeds, so its exit code says nothing about that.
    // The parent looks for these exact words in the output.
    std::printf("%s\n", written ? "child: written" : "child: refused");
}

// The limit applies to a child process, because the parent must still be free to write its own
// files. The old session stays below the limit and the new one exceeds it, so the write of the new
// one is what fails.
TEST(SessionFileSave, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.zkb"));
    const QByteArray old = writeGolden(path);
    // If the golden session grew past the limit, the old file would no longer stand for one that
    // fits.
    ASSERT_LT(old.size(), 4096);

    zktest::RunOptions options;
    options.environment.insert(QStringLiteral("ZK_SESSION_WRITE_CHILD"), path);
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const zktest::ProgramRun run = zktest::runWithFileSizeLimit(
        zktest::selfPath(), {QStringLiteral("--gtest_filter=SessionFileChild.WriteOverAnExistingFile")}, 4096, options);
    ASSERT_TRUE(run.finished && !run.crashed) << run;
    EXPECT_TRUE(run.out.contains("child: refused")) << run;
    EXPECT_EQ(fileBytes(path), old);
    // Hidden entries are listed as well, so a temporary file left behind by the failed write would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("session.zkb")});
}

// Declared ahead for the full-disk child below; the definition stands with the tests of the
// bounds.
std::unique_ptr<State> fullyEnabledState(const QString &description);

// The small-disk child: writes the golden session on a disk of 16 KiB, then a larger one over it.
TEST(SessionFileChild, DISABLED_SaveOnAFullDisk)
{
    // The DISABLED_ prefix keeps this case out of ordinary runs, and its parent starts it by name.
    // It takes its folder from the environment without checking it, so it depends on the variable
    // being set.
    const QString path = qEnvironmentVariable("ZK_SESSION_FULL_DISK") + QStringLiteral("/session.zkb");
    const QByteArray old = writeGolden(path);
    // Two hundred states with every component enabled need far more than the 16 KiB of the disk,
    // while the golden session fits.
    std::vector<std::unique_ptr<State>> states;
    for (int i = 0; i < 200; ++i)
        states.push_back(fullyEnabledState(QStringLiteral("state %1").arg(i)));
    QString reason;
    const bool written = SessionFile::write(path, QStringLiteral("larger"), QStringLiteral("Pellow"),
                                            QStringLiteral("CR2016"), 1, 1, pointers(states), &reason);
    // The folder is listed after the failed write, hidden entries included, so leftovers appear in
    // the output.
    const QStringList left =
        QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // These labels and their order are matched word for word by
    // FullDiskNamesTheReasonAndKeepsTheOldFile; a change here needs the same change there.
    std::printf("old: %s\nwritten: %s\nreason: %s\nleft: %s\n", old.isEmpty() ? "none" : "saved",
                written ? "yes" : "no", qPrintable(reason), qPrintable(left.join(QLatin1Char(' '))));
    // An old file that was never written counts as changed, so two empty byte arrays cannot pass
    // for a file that was kept.
    std::printf("old file: %s\n", !old.isEmpty() && fileBytes(path) == old ? "whole" : "changed");
}

TEST(SessionFileSave, FullDiskNamesTheReasonAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    zktest::RunOptions options;
    // The same folder is the child's small disk and, through the environment, the place it saves
    // to.
    options.smallDiskFolder = dir.path();
    options.environment.insert(QStringLiteral("ZK_SESSION_FULL_DISK"), dir.path());
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const zktest::ProgramRun run =
        zktest::runChildCase(QStringLiteral("SessionFileChild.DISABLED_SaveOnAFullDisk"), -1, options);
    // Without the small disk the child cannot show anything about a full one, so that exit code
    // leads to a skip and not to a failure. It has to be looked at before the assertion on the
    // run.
    if (run.finished && run.exitCode == zktest::smallDiskUnavailable)
        GTEST_SKIP() << "this system mounts no small disk for a child";
    ASSERT_TRUE(run.finished && !run.crashed) << run;
    // One match covers five lines, so it also requires that the first save succeeded and that
    // nothing was printed between them. The reason is the system's own untranslated message for a
    // full device.
    EXPECT_TRUE(run.out.contains("old: saved\nwritten: no\nreason: No space left on device\n"
                                 "left: session.zkb\nold file: whole\n"))
        << run;
}

TEST(SessionFileSave, MissingFolderGivesFalseAndCreatesNothing)
{
    // The writer does not create the folder of its path: the write is refused, and neither the
    // folder nor anything beside it appears.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(SessionFile::write(folder + QStringLiteral("/session.zkb"), QStringLiteral("s"),
                                    QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1, 1, {}));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The demo session as authored.

QByteArray resource(const char *path)
{
    // Reads from the resources compiled into the program, hence the ":/" at the start of the
    // paths. A resource that does not open is recorded as a failure and yields empty bytes.
    QFile file(QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

TEST(DemoSession, FramingLineByLine)
{
    const QByteArray bytes = resource(":/demos/glucose.zkb");
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains('\r'));
    ASSERT_TRUE(bytes.endsWith('\n'));
    // The final LF is cut off first; otherwise the split would give an empty last line that
    // matches no tag.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    ASSERT_EQ(lines.first(), QByteArray("<!DOCTYPE zKDezuruvML>"));
    // Captures the indent, the slash of a closing tag, the tag's name and the slash of an empty
    // element. Attributes, when present, must end in a quote, so a blank before "/>" does not
    // match, and neither do two tags on one line.
    static const QRegularExpression tagLine(QStringLiteral("^( *)<(/?)(\\w+)(?: [^<>]*\")?(/?)>$"));
    int depth = 0;
    QStringList tags;
    // Starts at 1 because the document type was checked above; the messages add 1 to give line
    // numbers as an editor counts them.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        const QRegularExpressionMatch m = tagLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << "line " << i + 1 << ": " << qPrintable(line);
        const int indent = m.captured(1).size();
        // A closing tag is indented like its opening tag, so the depth drops before it is
        // compared. For example, inside a state the depth is 2, and its closing tag must stand at
        // indent 1.
        if (!m.captured(2).isEmpty()) {
            --depth;
            EXPECT_EQ(indent, depth) << "line " << i + 1;
            continue;
        }
        EXPECT_EQ(indent, depth) << "line " << i + 1;
        tags.append(m.captured(3));
        // Only a tag without the trailing slash opens a level; an empty element leaves the depth
        // as it was.
        if (m.captured(4).isEmpty())
            ++depth;
    }
    // Zero means that each opened element was closed. The tags' names are not paired here, since a
    // parser checks that in the next test.
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(tags.mid(0, 4), (QStringList{"SaveData", "Version", "SessionInfo", "Dezuruv"}));
    EXPECT_EQ(tags.count(QStringLiteral("State")), 5);
}

TEST(DemoSession, AttributeOrders)
{
    // The order in which this resource was authored. The stream reader reports attributes in
    // document order, which this comparison needs.
    const QMap<QString, QStringList> orders{
        {"Version", {"version"}},
        {"SessionInfo", {"familyName", "sessionName"}},
        {"Dezuruv", {"parallel", "series", "type"}},
        {"State", {"energyMode", "useExternalCurrent", "stateDuration", "description"}},
        {"Component", {"name"}},
    };
    QXmlStreamReader reader(resource(":/demos/glucose.zkb"));
    QString component;
    int configurations = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString tag = reader.name().toString();
        QStringList names;
        for (const QXmlStreamAttribute &a : reader.attributes())
            names.append(a.name().toString());
        // A Configuration carries no name, so the name of the last Component start is kept to tell
        // whose Configuration follows.
        if (tag == QLatin1String("Component"))
            component = reader.attributes().value(QStringLiteral("name")).toString();
        if (tag == QLatin1String("Configuration")) {
            ++configurations;
            // In this session HFXO alone carries a Frequency, and it comes after enabled.
            const QStringList expected =
                component == QLatin1String("HFXO") ? QStringList{"enabled", "Frequency"} : QStringList{"enabled"};
            EXPECT_EQ(names, expected) << qPrintable(component);
        } else if (tag != QLatin1String("SaveData")) {
            // A tag not in the map gives an empty list, so an unexpected element with attributes
            // fails here.
            EXPECT_EQ(names, orders.value(tag)) << qPrintable(tag);
        }
    }
    // atEnd is also true once an error has stopped the reader, so the loop can end early on broken
    // text; this check tells the two apart.
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    // One term for each of the five states, 21 Configuration elements in all. The first term
    // agrees with the four components that ReadsAsTheDemoStates expects of the first state.
    EXPECT_EQ(configurations, 4 + 5 + 7 + 2 + 3);
}

TEST(DemoSession, ReadsAsTheDemoStates)
{
    QFile file(QStringLiteral(":/demos/glucose.zkb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A refusal is thrown as an int. It is not caught here, so it would fail the test as an
    // unexpected exception.
    const SessionFile session = SessionFile::read(&file);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(session.sessionName, QStringLiteral("glucose_meter_energy_profile"));
    EXPECT_EQ(session.familyName, QStringLiteral("Pellow"));
    EXPECT_EQ(session.dezuruvType, QStringLiteral("CR2016"));
    EXPECT_EQ(session.parallel, 1);
    EXPECT_EQ(session.series, 1);
    ASSERT_EQ(session.states.size(), 5);

    const auto states = buildStates(session);
    // The expected states come as raw pointers that belong to this test; qDeleteAll frees them at
    // its end.
    const QList<State *> demo = glucoseDemoStates();
    ASSERT_EQ(demo.size(), 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(states[i]) << i;
        EXPECT_EQ(contentsOf(*states[i]), contentsOf(*demo[i])) << i;
    }
    // contentsOf takes the clocks before the peripherals, so LFXO stands first although the name
    // ACMP0 sorts before it.
    EXPECT_EQ(contentsOf(*states[0]).componentOrder, (QStringList{"LFXO", "ACMP0", "LETIMER0", "RTC"}));
    EXPECT_EQ(contentsOf(*states[3]).components.value(QStringLiteral("HFXO")).value(QStringLiteral("Frequency")),
              QStringLiteral("32MHz"));
    qDeleteAll(demo);
}

TEST(DemoSession, DemoListIsOneLineEndedByCrLf)
{
    // Three fields separated by semicolons, the last being the resource that the tests above read.
    // The line ends in CR LF, unlike the lines of the session itself.
    EXPECT_EQ(resource(":/demos/demolist.csv"), QByteArray("GlucoseMeter;Glucose Meter;:/demos/glucose.zkb\r\n"));
}

// Bad session files: each a small change to a valid file.

const QByteArray validFile = "<!DOCTYPE zKDezuruvML>\n"
                             "<SaveData>\n"
                             " <Version version=\"1\"/>\n"
                             " <SessionInfo sessionName=\"s\" familyName=\"Pellow\"/>\n"
                             " <Dezuruv type=\"CR2032\" parallel=\"2\" series=\"3\"/>\n"
                             " <State description=\"one\" energyMode=\"EM0\" stateDuration=\"10\" "
                             "useExternalCurrent=\"0\">\n"
                             "  <Component name=\"HFXO\">\n"
                             "   <Configuration enabled=\"true\" Frequency=\"32MHz\"/>\n"
                             "  </Component>\n"
                             " </State>\n"
                             " <State description=\"two\" energyMode=\"EM2\" stateDuration=\"20\" "
                             "useExternalCurrent=\"1\" externalCurrent=\"0.002\">\n"
                             "  <Component name=\"LFXO\">\n"
                             "   <Configuration enabled=\"true\"/>\n"
                             "  </Component>\n"
                             " </State>\n"
                             " <State description=\"three\" energyMode=\"EM1\" stateDuration=\"30\" "
                             "useExternalCurrent=\"0\"/>\n"
                             "</SaveData>\n";

// Each occurrence is replaced, not just the first. "SaveData>" therefore changes the root's
// opening and closing tag together, and whatever is put before "<State" appears three times, once
// for each state. Give a longer text when a single place is meant.
QByteArray changed(const char *from, const char *to)
{
    QByteArray bytes = validFile;
    // Without this stop a text that no longer occurs would leave the session unchanged, and the
    // case would test the valid session under another name.
    if (!bytes.contains(from))
        qFatal("the valid file has no \"%s\"", from);
    return bytes.replace(QByteArray(from), QByteArray(to));
}

// A test name from a case's name.
template<typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    // GoogleTest takes only letters, digits and underscores in such a name, so "version 1.0"
    // becomes version_1_0. Two names that differ just in other characters would become equal, and
    // the names within one suite must be distinct.
    return QString::fromLatin1(info.param.name).replace(QRegularExpression("[^A-Za-z0-9]"), "_").toStdString();
}

// The codes as the cases use them: -1 for text that cannot be read as a session's XML or passes
// the nesting bound, -2 for another root, -3 for another version, and -4 where a required element,
// sessionName or family name is absent or the family name is empty.
struct RefusedCase
{
    const char *name;
    QByteArray bytes;
    int code;
};

// GoogleTest finds this by the parameter's type and prints the case's name; without it a failure
// would print the session's bytes.
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class SessionFileRefused : public ::testing::TestWithParam<RefusedCase>
{};

// readSession gives 0 for a session that reads, so a case that is accepted by mistake fails as
// well.
TEST_P(SessionFileRefused, WithItsCode) { EXPECT_EQ(readSession(GetParam().bytes), GetParam().code); }

// Versions are compared as text, not as numbers: "1.0" and " 1" are refused, and so is a second
// Version with another value even after a good one. Names are case-sensitive, as the root
// "savedata" shows. The nesting case puts 65 open elements inside the root, which is one way to be
// refused with -1 although the XML is well formed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionFileRefused,
    ::testing::Values(
        RefusedCase{"not XML", "Standby;EM2;85320\n", -1}, RefusedCase{"empty file", "", -1},
        RefusedCase{"cut off in the middle", validFile.left(validFile.size() / 2), -1},
        RefusedCase{"root SessionData", changed("SaveData>", "SessionData>"), -2},
        RefusedCase{"root savedata", changed("SaveData>", "savedata>"), -2},
        RefusedCase{"version 1.0", changed("version=\"1\"", "version=\"1.0\""), -3},
        RefusedCase{"version blank 1", changed("version=\"1\"", "version=\" 1\""), -3},
        RefusedCase{"version empty", changed("version=\"1\"", "version=\"\""), -3},
        RefusedCase{"second Version 2", changed("<Dezuruv", "<Version version=\"2\"/><Dezuruv"), -3},
        RefusedCase{"no Version", changed(" <Version version=\"1\"/>\n", ""), -4},
        RefusedCase{"no Dezuruv", changed(" <Dezuruv type=\"CR2032\" parallel=\"2\" series=\"3\"/>\n", ""), -4},
        RefusedCase{"no SessionInfo", changed(" <SessionInfo sessionName=\"s\" familyName=\"Pellow\"/>\n", ""), -4},
        RefusedCase{"SessionInfo without sessionName", changed("sessionName=\"s\" ", ""), -4},
        RefusedCase{"empty familyName", changed("familyName=\"Pellow\"", "familyName=\"\""), -4},
        RefusedCase{"later SessionInfo without sessionName",
                    changed("<Dezuruv", "<SessionInfo familyName=\"Pellow\"/><Dezuruv"), -4},
        RefusedCase{
            "nesting beyond the bound",
            changed("<Dezuruv",
                    (QByteArray("<a>").repeated(65) + QByteArray("</a>").repeated(65) + "<Dezuruv").constData()),
            -1}),
    caseName<RefusedCase>);

// A refusal that quotes the file quotes it escaped, and cut after 200 characters with the whole length:
// the reason stays short however long the value is.
TEST(SessionFileRefusedReason, QuotesTheFileCut)
{
    // As many digits as the reason quotes before it cuts the value.
    const QString nines(200, QLatin1Char('9'));
    // In the second case the parser turns the two references into a line break and U+202E, and the
    // reason shows both as escapes, so that they cannot alter how the message is displayed. The
    // lengths count the whole value, with commas between groups of thousands.
    const struct
    {
        const char *name;
        QByteArray bytes;
        int code;
        QString reason;
    } cases[] = {
        {"version of a million digits",
         changed("version=\"1\"", ("version=\"" + QByteArray(1000000, '9') + "\"").constData()), -3,
         "The Version element's version is \"" + nines + "... (1,000,000 characters)\"; only \"1\" is read."},
        {"version with a line break and a right-to-left override", changed("version=\"1\"", "version=\"1&#10;&#x202E;2\""),
         -3, QStringLiteral("The Version element's version is \"1\\n\\u202e2\"; only \"1\" is read.")},
        // The parser takes names of up to 4096 characters.
        {"root of four thousand characters", "<" + QByteArray(4000, 'r') + "/>", -2,
         "The root element is \"" + QString(200, QLatin1Char('r')) + "... (4,000 characters)\", not \"SaveData\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        // No session is asked for, since none is read; the reason has to be set before the refusal
        // is thrown.
        EXPECT_EQ(readSession(c.bytes, nullptr, &reason), c.code);
        EXPECT_EQ(reason, c.reason);
    }
}

// The session's own fields as a file that reads yields them; the valid file's by default.
struct SessionFields
{
    // The cases fill these members by position, so their order matters: {""} changes just the
    // session's name, and {"s", "AA", 1, 1} gives all four.
    QString sessionName = QStringLiteral("s");
    QString dezuruvType = QStringLiteral("CR2032");
    int parallel = 2;
    int series = 3;
};

using States = std::vector<std::unique_ptr<State>>;

// Stands in the list of outcomes for a state that was not built, so a refused element keeps its
// place between its neighbours.
const QString refused = QStringLiteral("refused");
const QStringList allThree{"one", "two", "three"};

// What a file that reads yields: for each state element the state's description, or "refused" for
// one that builds no state; then what `check` finds in the states.
struct ReadCase
{
    // Filled by position as well. A case that needs just `check` still has to give the states and
    // an empty {} for the fields before it.
    const char *name;
    QByteArray bytes;
    QStringList states = allThree;
    SessionFields fields = {};
    std::function<void(const States &)> check = {};
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class SessionFileRead : public ::testing::TestWithParam<ReadCase>
{};

// One body for three groups of cases. Values are compared first for the session, then for the list
// of states, and last by the case's own check.
TEST_P(SessionFileRead, Yields)
{
    const ReadCase &c = GetParam();
    SessionFile session;
    ASSERT_EQ(readSession(c.bytes, &session), 0);
    EXPECT_EQ(session.sessionName, c.fields.sessionName);
    EXPECT_EQ(session.familyName, QStringLiteral("Pellow"));
    EXPECT_EQ(session.dezuruvType, c.fields.dezuruvType);
    EXPECT_EQ(session.parallel, c.fields.parallel);
    EXPECT_EQ(session.series, c.fields.series);
    // The expected states assume the Pellow family; with another one the comparisons below would
    // add failures that follow from the one already recorded.
    if (session.familyName != QLatin1String("Pellow"))
        return;
    const States states = buildStates(session);
    QStringList outcomes;
    for (const auto &state : states)
        outcomes.append(state ? state->description() : refused);
    EXPECT_EQ(outcomes, c.states);
    // The check runs only when the outcomes agree. That lets it index the states and use them
    // without testing for null, as long as its case expects those states to be built.
    if (c.check && outcomes == c.states)
        c.check(states);
}

// Looks among the clocks first and then among the peripherals; nullptr when the state has no such
// component. An index beyond the states throws.
Component *component(const States &states, int i, const char *name)
{
    Component *c = byName(states.at(i)->clocks(), QString::fromLatin1(name));
    return c ? c : byName(states.at(i)->peripherals(), QString::fromLatin1(name));
}

// Replaces the Configuration of HFXO in the first state, the only one in the valid session with a
// Frequency. An empty text removes it and leaves a Component without children.
QByteArray hfxoConfiguration(const char *configuration)
{
    return changed("<Configuration enabled=\"true\" Frequency=\"32MHz\"/>", configuration);
}

// A later element replaces an earlier one completely: the second Dezuruv gives just a type, and
// both counts become 1 instead of keeping 2 and 3. An absent count is 1, but one that is not an
// integer is 0. A Version without its attribute is accepted, whereas no Version at all is refused.
INSTANTIATE_TEST_SUITE_P(
    Framing, SessionFileRead,
    ::testing::Values(
        ReadCase{"empty sessionName", changed("sessionName=\"s\"", "sessionName=\"\""), allThree, {""}},
        ReadCase{"Version without version", changed("version=\"1\"", "")},
        ReadCase{"another document type", changed("zKDezuruvML", "SomethingElse")},
        ReadCase{"no document type", changed("<!DOCTYPE zKDezuruvML>\n", "")},
        ReadCase{"byte order mark", "\xef\xbb\xbf" + validFile},
        ReadCase{"CR LF", QByteArray(validFile).replace("\n", "\r\n")},
        ReadCase{"CR alone", QByteArray(validFile).replace("\n", "\r")},
        ReadCase{"byte order mark and CR alone", "\xef\xbb\xbf" + QByteArray(validFile).replace("\n", "\r")},
        ReadCase{"comments", changed("<State", "<!-- a comment --><State")},
        ReadCase{"blanks and text between elements", changed("<State", "\t\r\n  a > \n <!-- > -->\n\n <State")},
        ReadCase{"unknown elements and attributes",
                 changed("<Dezuruv", "<Extra a=\"b\"><State description=\"inner\"/></Extra><Dezuruv colour=\"red\"")},
        ReadCase{"two SessionInfo",
                 changed("<Dezuruv", "<SessionInfo sessionName=\"later\" familyName=\"Pellow\"/><Dezuruv"),
                 allThree,
                 {"later"}},
        ReadCase{"two Dezuruv", changed("<State", "<Dezuruv type=\"AA\"/><State"), allThree, {"s", "AA", 1, 1}},
        ReadCase{"Dezuruv counts and type handed on",
                 changed("type=\"CR2032\" parallel=\"2\" series=\"3\"", "type=\"AA\" parallel=\"7\" series=\"0\""),
                 allThree,
                 {"s", "AA", 7, 0}},
        ReadCase{"parallel that is no integer",
                 changed("parallel=\"2\"", "parallel=\"x\""),
                 allThree,
                 {"s", "CR2032", 0, 3}},
        ReadCase{"Dezuruv without attributes",
                 changed("type=\"CR2032\" parallel=\"2\" series=\"3\"", ""),
                 allThree,
                 {"s", "CR2016", 1, 1}}),
    caseName<ReadCase>);

// A bad state does not refuse the session: the read still gives 0 and the other states are built.
// Numbers must be finite and use a point, so "1,5", "inf" and "1e400" are refused, while a
// negative duration is accepted. An unreadable externalCurrent refuses its state even when it is
// not used.
INSTANTIATE_TEST_SUITE_P(
    States, SessionFileRead,
    ::testing::Values(ReadCase{"energyMode EM9", changed("\"EM2\"", "\"EM9\""), {"one", refused, "three"}},
                      ReadCase{"energyMode em0", changed("\"EM0\"", "\"em0\""), {refused, "two", "three"}},
                      ReadCase{"stateDuration empty", changed("\"20\"", "\"\""), {"one", refused, "three"}},
                      ReadCase{"stateDuration abc", changed("\"20\"", "\"abc\""), {"one", refused, "three"}},
                      ReadCase{"stateDuration with a comma", changed("\"20\"", "\"1,5\""), {"one", refused, "three"}},
                      ReadCase{"stateDuration inf", changed("\"20\"", "\"inf\""), {"one", refused, "three"}},
                      ReadCase{"stateDuration nan", changed("\"20\"", "\"nan\""), {"one", refused, "three"}},
                      ReadCase{"stateDuration 1e400", changed("\"20\"", "\"1e400\""), {"one", refused, "three"}},
                      ReadCase{"externalCurrent abc while not used",
                               changed("stateDuration=\"10\"", "stateDuration=\"10\" externalCurrent=\"abc\""),
                               {refused, "two", "three"}},
                      ReadCase{"stateDuration -5",
                               changed("\"20\"", "\"-5\""),
                               allThree,
                               {},
                               [](const States &states) { EXPECT_EQ(states[1]->duration(), -5.0); }},
                      ReadCase{"useExternalCurrent true",
                               changed("useExternalCurrent=\"1\"", "useExternalCurrent=\"true\""),
                               allThree,
                               {},
                               [](const States &states) {
                                   // The flag is on for "1"; "true" leaves it off. The current is
                                   // taken from the attribute all the same.
                                   EXPECT_FALSE(states[1]->useExternalCurrent());
                                   EXPECT_EQ(states[1]->externalCurrent(), 0.002);
                               }},
                      ReadCase{"no externalCurrent",
                               changed(" externalCurrent=\"0.002\"", ""),
                               allThree,
                               {},
                               [](const States &states) {
                                   EXPECT_TRUE(states[1]->useExternalCurrent());
                                   // An absent externalCurrent gives 0.001 A whether or not the
                                   // current is used; the first state shows the second case.
                                   EXPECT_EQ(states[1]->externalCurrent(), 0.001);
                                   EXPECT_FALSE(states[0]->useExternalCurrent());
                                   EXPECT_EQ(states[0]->externalCurrent(), 0.001);
                               }}),
    caseName<ReadCase>);

TEST(SessionFileFamily, UnknownFamilyRefusesEveryState)
{
    SessionFile session;
    // The family is not looked up while reading, so a name without definitions still reads; it is
    // the building of each state that fails.
    ASSERT_EQ(readSession(changed("\"Pellow\"", "\"Nonesuch\""), &session), 0);
    EXPECT_EQ(session.familyName, QStringLiteral("Nonesuch"));
    ASSERT_EQ(session.states.size(), 3);
    // buildStates gives null for the refusal -1 and records a failure for any other code, so this
    // loop also checks how the states were refused.
    for (const auto &state : buildStates(session))
        EXPECT_FALSE(state);
}

// The components a state has enabled, in name order.
QStringList enabledIn(const States &states, int i)
{
    // Sorting makes the result independent of the order in which clocks and peripherals are
    // walked. The state at this index must not be null.
    QStringList enabled;
    for (QList<Component *> *list : {&states.at(i)->clocks(), &states.at(i)->peripherals()}) {
        for (const Component *c : qAsConst(*list)) {
            if (c->isEnabled())
                enabled.append(c->text(QStringLiteral("name")));
        }
    }
    enabled.sort();
    return enabled;
}

// The component is used without a test for null, so this fits states of a family that has HFXO.
QVariant hfxoFrequency(const States &states)
{
    return component(states, 0, "HFXO")->configurationValue(QStringLiteral("Frequency"));
}

// A state built from an element has just the components that the element lists: once HFXO is set
// to "false", "0", "" or "FALSE", the first EM0 state has none enabled. A Component that has no
// name or an unknown one is passed over and does not refuse its state.
INSTANTIATE_TEST_SUITE_P(
    Components, SessionFileRead,
    ::testing::Values(
        ReadCase{"Component without name",
                 changed("<Component name=\"LFXO\">", "<Component>"),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(enabledIn(states, 1), QStringList()); }},
        ReadCase{"Component of an unknown name",
                 changed("\"LFXO\"", "\"GHOST\""),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(enabledIn(states, 1), QStringList()); }},
        ReadCase{"enabled false",
                 hfxoConfiguration("<Configuration enabled=\"false\" Frequency=\"32MHz\"/>"),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(enabledIn(states, 0), QStringList()); }},
        ReadCase{"enabled 0",
                 hfxoConfiguration("<Configuration enabled=\"0\"/>"),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(enabledIn(states, 0), QStringList()); }},
        ReadCase{"enabled empty",
                 hfxoConfiguration("<Configuration enabled=\"\"/>"),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(enabledIn(states, 0), QStringList()); }},
        ReadCase{"enabled FALSE",
                 hfxoConfiguration("<Configuration enabled=\"FALSE\"/>"),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(enabledIn(states, 0), QStringList()); }},
        ReadCase{"no Configuration",
                 hfxoConfiguration(""),
                 allThree,
                 {},
                 [](const States &states) {
                     // Naming a component is enough to enable it; no Configuration is needed.
                     EXPECT_EQ(enabledIn(states, 0), QStringList{"HFXO"});
                     // The 32MHz of the valid session went away with the replaced element, so this
                     // value comes from the component's definition. The same holds for the NONE
                     // case below.
                     EXPECT_EQ(hfxoFrequency(states), QVariant(QStringLiteral("32MHz")));
                 }},
        ReadCase{"Frequency NONE",
                 hfxoConfiguration("<Configuration enabled=\"true\" Frequency=\"NONE\"/>"),
                 allThree,
                 {},
                 [](const States &states) { EXPECT_EQ(hfxoFrequency(states), QVariant(QStringLiteral("32MHz"))); }},
        ReadCase{"Frequency chosen and an unknown attribute",
                 hfxoConfiguration("<Configuration enabled=\"true\" Frequency=\"4MHz\" Colour=\"red\"/>"),
                 allThree,
                 {},
                 [](const States &states) {
                     EXPECT_EQ(hfxoFrequency(states), QVariant(QStringLiteral("4MHz")));
                     // An attribute that is no setting of the component is dropped, so asking for
                     // it gives an invalid QVariant.
                     EXPECT_FALSE(component(states, 0, "HFXO")->configurationValue(QStringLiteral("Colour")).isValid());
                 }},
        // Only the first Configuration child counts, and only a State's own Component children.
        ReadCase{"elements the reader does not read",
                 hfxoConfiguration("<Other><Configuration Frequency=\"1MHz\"/></Other>"
                                   "<Configuration enabled=\"true\" Frequency=\"4MHz\">"
                                   "<Configuration Frequency=\"2MHz\"/></Configuration>"
                                   "<Configuration Frequency=\"8MHz\"/>"
                                   "<Note><Component name=\"RTC\"/></Note>"),
                 allThree,
                 {},
                 [](const States &states) {
                     // Each Configuration has a frequency of its own, so a wrong result tells
                     // which one was taken: 1MHz lies inside another element, 2MHz inside the
                     // right one, and 8MHz is a second child.
                     EXPECT_EQ(hfxoFrequency(states), QVariant(QStringLiteral("4MHz")));
                     EXPECT_EQ(enabledIn(states, 0), QStringList{"HFXO"});
                 }}),
    caseName<ReadCase>);

TEST(SessionFileLarge, ThousandStatesInOrder)
{
    QByteArray states;
    QStringList expected;
    for (int i = 0; i < 1000; ++i) {
        // The modes go round from EM0 to EM3 and the durations run from 1 to 1000. The elements
        // have neither useExternalCurrent nor components, which a state does not require.
        states += QStringLiteral(" <State description=\"s%1\" energyMode=\"EM%2\" stateDuration=\"%3\"/>\n")
                      .arg(i)
                      .arg(i % 4)
                      .arg(i + 1)
                      .toUtf8();
        expected.append(QStringLiteral("s%1").arg(i));
    }
    SessionFile session;
    // The new states go before the root's closing tag and so follow the three of the valid
    // session, 1003 in all.
    ASSERT_EQ(readSession(changed("</SaveData>", (states + "</SaveData>").constData()), &session), 0);
    const auto built = buildStates(session);
    QStringList descriptions;
    for (const auto &state : built) {
        // A refused state adds nothing, so the comparison below fails on the lists' lengths
        // instead of on a null pointer.
        if (state)
            descriptions.append(state->description());
    }
    EXPECT_EQ(descriptions, QStringList({"one", "two", "three"}) + expected);
    EXPECT_EQ(built.back()->duration(), 1000.0);
}

TEST(SessionFileLarge, TenMegabyteComment)
{
    const QByteArray comment = "<!--" + QByteArray(10 * 1024 * 1024, 'x') + "-->";
    SessionFile session;
    // The comment is put before each of the three states, so the text holds about 30 MiB of
    // comments and still lies under the reader's 64 MiB.
    ASSERT_EQ(readSession(changed("<State", (comment + "<State").constData()), &session), 0);
    ASSERT_EQ(session.states.size(), 3);
    EXPECT_EQ(session.states[2].attribute(QStringLiteral("description")), QStringLiteral("three"));
}

// Names that Qt's string hash maps to one value whatever its seed: the reader's text pool and its set
// of shared elements would hold them all in one bucket. They read, in order, equal elements still share
// one, and the elements' hashes tell all of them apart.
TEST(SessionFileLarge, NamesOfOneQtHashReadWithHashesOfTheirOwn)
{
    // 4097 is one more than the 4096 distinct elements that the reader shares.
    const QStringList names = colliding::names(4097);
    if (names.isEmpty())
        GTEST_SKIP() << "Qt's string hash is not CRC32C on this processor";
    // Confirms the premise with a seed of its own; without equal hashes the rest of the test would
    // show nothing about collisions.
    ASSERT_EQ(qHash(names.first(), 1), qHash(names.last(), 1));
    // Each name is used twice, 8194 elements in all, with the second round in the same order as
    // the first.
    const int elements = 2 * names.size();
    QByteArray frequencies;
    // Three more states use the colliding texts as a setting's value instead of a name.
    for (int i = 0; i < 3; ++i)
        frequencies += "<State energyMode=\"EM0\"><Component name=\"HFRCO\"><Configuration Frequency=\"" +
                       names[i].toLatin1() + "\"/></Component></State>\n";
    SessionFile session;
    ASSERT_EQ(readSession(changed("</SaveData>", ("<State>\n" + colliding::components(names, elements) + "</State>\n" +
                                                  frequencies + "</SaveData>")
                                                     .constData()),
                          &session),
              0);
    // Three states of the valid session, then the wide one at index 3, then the three with
    // frequencies at 4 to 6.
    ASSERT_EQ(session.states.size(), 7);
    const QVector<SessionElement> &children = session.states[3].children();
    ASSERT_EQ(children.size(), elements);
    QSet<quint64> hashes;
    for (int i = 0; i < elements; ++i) {
        // The index wraps after 4097, so element 4097 must carry the first name again. This checks
        // the order and that no name was taken for another of equal hash.
        ASSERT_EQ(children[i].attribute(QStringLiteral("name")), names[i % names.size()]) << i;
        hashes.insert(children[i].keyedHash());
    }
    // 8194 elements give 4097 hashes: elements of equal content agree, and different ones do not
    // collide.
    EXPECT_EQ(hashes.size(), names.size());
    // The reader shares as many distinct elements as its bound holds: 4096, a few of the other states'.
    for (int i = 0; i < 4080; ++i)
        ASSERT_EQ(children[i].identity(), children[i + names.size()].identity()) << i;

    // Settings of those texts stay each state's own.
    const auto built = buildStates(session);
    ASSERT_EQ(built.size(), 7u);
    // The wide state's element has no attributes at all and its components are unknown names, yet
    // a state is built from it.
    ASSERT_NE(built[3], nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(built[4 + i], nullptr);
        const Component *clock = byName(built[4 + i]->clocks(), QStringLiteral("HFRCO"));
        ASSERT_NE(clock, nullptr);
        EXPECT_TRUE(clock->isEnabled());
        // Had the texts been mixed up by their common hash, a state would show another one's
        // frequency here.
        EXPECT_EQ(clock->configurationValue(QStringLiteral("Frequency")).toString(), names[i]);
    }
}

TEST(SessionFileLarge, DeviceWithoutEndIsRefusedPastTheSizeBound)
{
    // The device delivers zeros without ever ending, so a reader that waited for the end before it
    // looked at the size would not return.
    QFile endless(QStringLiteral("/dev/zero"));
    ASSERT_TRUE(endless.open(QIODevice::ReadOnly));
    int code = 0;
    // readSession takes bytes that are already in memory, so the device is read directly and the
    // refusal is caught here.
    try {
        SessionFile::read(&endless);
    } catch (int refusal) {
        code = refusal;
    }
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(endless.isOpen());
}

// Entities: refused, or read without expanding them beyond reason and without reading a file.

TEST(SessionFileEntities, NestedExpansion)
{
    QByteArray dtd = "<!DOCTYPE zKDezuruvML [<!ENTITY e0 \"laugh\">";
    // Each entity holds the one before it ten times, so e11 would expand to 10 to the 11th power
    // times "laugh", or 500 thousand million characters, from a declaration of about a kilobyte.
    for (int i = 1; i < 12; ++i)
        dtd += QStringLiteral("<!ENTITY e%1 \"&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;&e%2;\">")
                   .arg(i)
                   .arg(i - 1)
                   .toUtf8();
    dtd += "]>";
    QByteArray bytes = changed("<!DOCTYPE zKDezuruvML>", dtd.constData());
    bytes.replace("description=\"one\"", "description=\"&e11;\"");
    SessionFile session;
    const int code = readSession(bytes, &session);
    // Both outcomes are allowed because the parser may refuse the expansion or limit it. If the
    // session reads, the description must stay below 1,048,576 characters.
    if (code == 0) {
        ASSERT_EQ(session.states.size(), 3);
        EXPECT_LT(session.states[0].attribute(QStringLiteral("description")).size(), 1 << 20);
    } else {
        EXPECT_EQ(code, -1);
    }
}

TEST(SessionFileEntities, ExternalEntityNamingALocalFile)
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("LEAKED");
    secret.close();
    const QByteArray url = QUrl::fromLocalFile(secret.fileName()).toEncoded();
    // The reference is tried in element content and in an attribute value; XML itself forbids an
    // external entity in the latter.
    for (const char *use : {"<State description=\"x\">&secret;</State>", "<SessionInfo sessionName=\"&secret;\"/>"}) {
        QByteArray bytes = changed("<!DOCTYPE zKDezuruvML>",
                                   ("<!DOCTYPE zKDezuruvML [<!ENTITY secret SYSTEM \"" + url + "\">]>").constData());
        bytes.replace("<Dezuruv", QByteArray(use) + "<Dezuruv");
        SessionFile session;
        const int code = readSession(bytes, &session);
        EXPECT_TRUE(code == 0 || code == -1) << code;
        if (code == 0) {
            // If the session reads, neither its name nor a state's description may be the text of
            // the local file.
            EXPECT_NE(session.sessionName, QStringLiteral("LEAKED")) << use;
            for (const SessionElement &state : session.states)
                EXPECT_NE(state.attribute(QStringLiteral("description")), QStringLiteral("LEAKED")) << use;
        }
    }
}

TEST(SessionFileEntities, ExternalDocumentType)
{
    const QByteArray bytes = changed("<!DOCTYPE zKDezuruvML>", "<!DOCTYPE zKDezuruvML SYSTEM \"/etc/passwd\">");
    const int code = readSession(bytes);
    // The declaration may be passed over or refused; another code would mean that it had changed
    // how the elements after it are read.
    EXPECT_TRUE(code == 0 || code == -1) << code;
}

QByteArray deeplyNested()
{
    // Far beyond the nesting bound, which the refused cases already pass with 65 levels. At this
    // depth, code that recursed once for each level could use up the stack.
    const int depth = 100000;
    return changed("<Dezuruv",
                   (QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "<Dezuruv").constData());
}

// The nesting child: reads a session nested 100,000 levels deep.
TEST(SessionFileChild, ReadDeeplyNested)
{
    // The read happens in a process of its own, so that a crash would end the child and show up in
    // the parent as a failed run.
    if (qEnvironmentVariableIsEmpty("ZK_SESSION_NESTING_CHILD"))
        GTEST_SKIP() << "run by SessionFileEntities";
    std::printf("child: code %d\n", readSession(deeplyNested()));
}

TEST(SessionFileEntities, HundredThousandNestedElementsUnderAnAddressSpaceLimit)
{
    zktest::RunOptions options;
    options.environment.insert(QStringLiteral("ZK_SESSION_NESTING_CHILD"), QStringLiteral("1"));
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The limit of 2 GiB is set where the system supports it; elsewhere the child runs without one
    // and the other checks still hold.
    if (zktest::addressSpaceLimitWorks())
        options.addressSpaceLimit = qint64(2) << 30;
    const zktest::ProgramRun run = zktest::runProgram(
        zktest::selfPath(), {QStringLiteral("--gtest_filter=SessionFileChild.ReadDeeplyNested")}, options);
    ASSERT_TRUE(run.finished && !run.crashed) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    // The child must refuse the session and also end normally: the code shows the first, the
    // checks above the second.
    EXPECT_TRUE(run.out.contains("child: code -1")) << run;
}

// The bound the writer and the reader share: what the program saves opens again, and what it would
// not open it does not save.

// A Pellow EM0 state with every clock and peripheral enabled, HFRCO at 7 MHz.
std::unique_ptr<State> fullyEnabledState(const QString &description)
{
    auto state =
        std::make_unique<State>(QStringLiteral("EM0"), QStringLiteral("Pellow"), description, 0.25, true, 1.5e-4);
    // Goes over both lists so that the state is written with all of its components, which makes it
    // the largest in elements that this family allows in EM0.
    for (QList<Component *> *list : {&state->clocks(), &state->peripherals()}) {
        for (Component *component : qAsConst(*list))
            component->setEnabled(true);
    }
    configure(byName(state->clocks(), QStringLiteral("HFRCO")), QStringLiteral("Frequency=\"7MHz\""));
    return state;
}

TEST(SessionFileBounds, ManyFullyEnabledStatesReopenEqual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.zkb"));
    const auto first = fullyEnabledState(QStringLiteral("first"));
    const auto other = fullyEnabledState(QStringLiteral("other"));
    const auto last = fullyEnabledState(QStringLiteral("last"));
    // The count below rests on this number: one State with 27 Component and 27 Configuration
    // elements makes 55.
    ASSERT_EQ(contentsOf(*first).componentOrder.size(), 27);
    // More elements than a million: 55 for each state.
    const int count = 18200;
    // The list holds one pointer to the first state, 18198 to the same middle state and one to the
    // last. The file grows to 18200 states while the test keeps three in memory.
    QList<const State *> states{first.get()};
    for (int i = 2; i < count; ++i)
        states.append(other.get());
    states.append(last.get());
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("many"), QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1,
                                   1, states));
    const QByteArray bytes = fileBytes(path);
    // Each element has one opening "<"; taking away the closing tags and the document type leaves
    // the elements. 18200 times 55 is 1,001,000, and the root with its three header elements adds
    // 4.
    EXPECT_GT(bytes.count('<') - bytes.count("</") - 1, 1000000);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SessionFile session = SessionFile::read(&file);
    ASSERT_EQ(session.states.size(), count);
    const auto built = buildStates(session);
    ASSERT_TRUE(built.front() && built.back());
    EXPECT_EQ(contentsOf(*built.front()), contentsOf(*first));
    EXPECT_EQ(contentsOf(*built.back()), contentsOf(*last));
    // The middle elements are counted against the second one, which gives a single result instead
    // of thousands of assertions. One state built from the middle is then compared in full and
    // stands for the others.
    int equal = 0;
    for (int i = 1; i + 1 < count; ++i)
        equal += built[i] && session.states[i] == session.states[1];
    EXPECT_EQ(equal, count - 2);
    EXPECT_EQ(contentsOf(*built[count / 2]), contentsOf(*other));
}

TEST(SessionFileBounds, SaveBeyondTheBoundsIsRefusedAndTheOldFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.zkb"));
    const QByteArray old = writeGolden(path);
    ASSERT_FALSE(old.isEmpty());

    const State sleep(QStringLiteral("EM4"), QStringLiteral("Pellow"), QStringLiteral("s"), 1.0, false, 0.001);
    // A description of 64 KiB in each of 1100 states: a file of some 70 MiB.
    const State wordy(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(65536, QLatin1Char('w')), 1.0, false,
                      0.001);
    struct Case
    {
        const State *state;
        int count;
        QString reason;
    };
    // Each case passes just one bound. 50001 small states are one too many, while 1100 states are
    // far below that number but hold 72,089,600 characters of description, more than the
    // 67,108,864 bytes of 64 MiB.
    for (const Case &c : {Case{&sleep, 50001, "The session holds 50001 states; a session file holds at most 50000."},
                          Case{&wordy, 1100, "The session file would be larger than 64 MiB."}}) {
        QList<const State *> states;
        for (int i = 0; i < c.count; ++i)
            states.append(c.state);
        QString reason;
        EXPECT_FALSE(SessionFile::write(path, QStringLiteral("new"), QStringLiteral("Pellow"), QStringLiteral("CR2016"),
                                        1, 1, states, &reason));
        EXPECT_EQ(reason, c.reason);
        // The old bytes are compared after each refusal, so the second case also starts from the
        // untouched old file.
        EXPECT_EQ(fileBytes(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("session.zkb")});
    }
    // At the bound itself the session is written and opens again.
    QList<const State *> states;
    // The same small state is repeated, so the number of states is the bound that is reached here.
    for (int i = 0; i < SessionFile::maxStates; ++i)
        states.append(&sleep);
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("new"), QStringLiteral("Pellow"), QStringLiteral("CR2016"), 1,
                                   1, states));
    SessionFile session;
    ASSERT_EQ(readSession(fileBytes(path), &session), 0);
    EXPECT_EQ(session.states.size(), SessionFile::maxStates);
}

// A file just under the size bound of elements that each carry 256 attributes: refused before the
// reader keeps anything, where a tree of it took gigabytes.
TEST(SessionFileBounds, SixtyFourMegabytesOfWideElementsAreRefused)
{
    QByteArray element = "<State";
    // Attributes a0 to a255, different names because XML does not allow one twice in an element.
    for (int i = 0; i < 256; ++i)
        element += " a" + QByteArray::number(i) + "=\"1\"";
    element += "/>\n";
    const QByteArray head = "<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                            " <SessionInfo familyName=\"Pellow\" sessionName=\"wide\"/>\n"
                            " <Dezuruv parallel=\"1\" series=\"1\" type=\"CR2016\"/>\n";
    const QByteArray tail = "</SaveData>\n";
    // The number of whole elements that fit between head and tail. One takes 2203 bytes, which
    // gives some 30,000 elements and more than 7 million attributes.
    const int count = int((SessionFile::maxFileSize - head.size() - tail.size()) / element.size());
    QByteArray bytes;
    bytes.reserve(int(SessionFile::maxFileSize));
    bytes += head;
    for (int i = 0; i < count; ++i)
        bytes += element;
    bytes += tail;
    // These two checks keep the test to its subject: the text stays within the size bound and
    // passes the attribute bound, so the refusal cannot come from its size.
    ASSERT_LE(bytes.size(), SessionFile::maxFileSize);
    ASSERT_GT(qint64(count) * 256, SessionFile::maxAttributesInAll);

    QString reason;
    EXPECT_EQ(readSession(bytes, nullptr, &reason), SessionFile::notXml);
    EXPECT_EQ(reason, QStringLiteral("The file holds more than 2000000 attributes."));
}

} // namespace
