/*
 * Checks how definition XML is read, in two layers: XmlElement wraps a DOM tree and is searched by
 * tag or position, and XmlFile loads a file, or takes an element, and gives values by tag.
 * Searches by tag run from the last child to the first, and nodes that are not elements are kept
 * under a name of their own. Damaged files are written to a temporary folder: XmlFile::read()
 * reports them with line and column, whereas the constructor ends the program.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "zovovover/model/xmlelement.h"
#include "zovovover/model/xmlfile.h"
#include "zovovover/resources/definitionresources.h"

namespace {

// The tree goes into the caller's document. A text that does not parse is recorded as a failure,
// but the test runs on.
QDomElement parse(const QString &xml, QDomDocument &document)
{
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

QStringList texts(const QList<XmlElement *> &elements)
{
    QStringList result;
    for (const XmlElement *element : elements)
        result.append(element->text());
    return result;
}

TEST(XmlElement, ChildrenOfOneTagComeLastFirst)
{
    QDomDocument document;
    const XmlElement root(parse(QStringLiteral("<r><v>1</v><w>x</w><v>2</v><v>3</v></r>"), document));
    EXPECT_EQ(texts(root.children(QStringLiteral("v"))), (QStringList{"3", "2", "1"}));
    ASSERT_NE(root.child(QStringLiteral("v")), nullptr);
    // child() returns the head of the list children() gives, so with several "v" elements it is
    // the last one in the document, "3".
    EXPECT_EQ(root.child(QStringLiteral("v"))->text(), QStringLiteral("3"));
    EXPECT_EQ(root.childAt(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(root.childAt(1)->tagName(), QStringLiteral("w"));
    // The root has four children, so valid positions are 0 to 3; beyond either end the result is
    // null.
    EXPECT_EQ(root.childAt(4), nullptr);
    EXPECT_EQ(root.childAt(-1), nullptr);
    EXPECT_EQ(root.child(QStringLiteral("none")), nullptr);
    EXPECT_TRUE(root.children(QStringLiteral("none")).isEmpty());
    // Tags are matched with regard to case.
    EXPECT_TRUE(root.children(QStringLiteral("V")).isEmpty());

    const XmlFile file(root.element());
    // value() follows the same rule: the last "v" wins.
    EXPECT_EQ(file.value(QStringLiteral("v")), QStringLiteral("3"));
    EXPECT_EQ(file.value(QStringLiteral("w")), QStringLiteral("x"));
}

TEST(XmlElement, TextElementsAndOthers)
{
    QDomDocument document;
    const XmlElement root(parse(QStringLiteral("<c><name>EM0</name><base_current> 21.56uA </base_current><description/>"
                                               "<configuration><name>x</name></configuration><!-- note --></c>"),
                                document));
    const XmlElement *current = root.child(QStringLiteral("base_current"));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isTextElement());
    // The blanks around the text are kept, so trimming is left to whoever uses the value.
    EXPECT_EQ(current->text(), QStringLiteral(" 21.56uA "));

    const XmlElement *description = root.child(QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    // An empty element has no text node inside. text() then returns a message with the tag instead
    // of an empty string, so its result cannot serve as a test for emptiness.
    EXPECT_FALSE(description->isTextElement());
    EXPECT_EQ(description->text(), QStringLiteral("description not a text node"));

    const XmlElement *configuration = root.child(QStringLiteral("configuration"));
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->text(), QStringLiteral("configuration not a text node"));
    EXPECT_TRUE(configuration->numberList().isEmpty());

    // The comment is the fifth child and counts as a position, though it is no element.
    const XmlElement *comment = root.childAt(4);
    ASSERT_NE(comment, nullptr);
    EXPECT_TRUE(comment->isNull());
    EXPECT_EQ(comment->tagName(), QStringLiteral("Not an element"));
    EXPECT_EQ(comment->text(), QStringLiteral("Not an element not a text node"));
    // Comments can even be searched for, under the name they are given.
    EXPECT_EQ(root.children(QStringLiteral("Not an element")).size(), 1);

    const XmlFile file(root.element());
    // Only direct children are looked at: the "name" inside "configuration" would otherwise come
    // first and give "x".
    EXPECT_EQ(file.value(QStringLiteral("name")), QStringLiteral("EM0"));
    // Unlike text(), value() returns an empty string for an element without text.
    EXPECT_TRUE(file.value(QStringLiteral("description")).isEmpty());
    EXPECT_TRUE(file.value(QStringLiteral("configuration")).isEmpty());
}

TEST(XmlElement, NumberListKeepsEmptyAndUntrimmedParts)
{
    QDomDocument document;
    const XmlElement root(parse(QStringLiteral("<n>1, 2,,3,</n>"), document));
    // Four commas always make five parts: empty ones stay in place, also at the end, and " 2"
    // keeps its blank.
    EXPECT_EQ(root.numberList(), (QStringList{"1", " 2", "", "3", ""}));
}

TEST(XmlFile, MissingFileHasNoRootAndNoValues)
{
    // A file that is missing is not treated as damaged: the program goes on with a null root, and
    // wrapping that root gives an element without children.
    const XmlFile file(QStringLiteral("/nonexistent/definitions.xml"));
    EXPECT_TRUE(file.rootElement().isNull());
    EXPECT_TRUE(file.value(QStringLiteral("name")).isEmpty());
    const XmlElement wrapped(file.rootElement());
    EXPECT_EQ(wrapped.childAt(0), nullptr);
    EXPECT_EQ(wrapped.child(QStringLiteral("name")), nullptr);
}

TEST(XmlFile, BuiltInDefinitionsKeepTheirOrderAndComments)
{
    // Makes the ":/data/" paths available, so it has to run before the first XmlFile that opens
    // one.
    initDefinitionResources();
    const XmlFile modes(QStringLiteral(":/data/energymodes.xml"));
    const XmlElement root(modes.rootElement());
    const QList<XmlElement *> all = root.children(QStringLiteral("energymode"));
    ASSERT_EQ(all.size(), 10);
    // As children() runs backwards, last() is the first energy mode in the file.
    const XmlElement *first = all.last();
    EXPECT_EQ(first->child(QStringLiteral("base_current"))->text(), QStringLiteral(" 21.56uA "));
    EXPECT_EQ(first->children(QStringLiteral("frequency_coefficient")).size(), 1);
    EXPECT_EQ(first->children(QStringLiteral("Not an element")).size(), 1);

    const XmlFile components(QStringLiteral(":/data/components.xml"));
    const XmlElement componentRoot(components.rootElement());
    const XmlElement *hfrco = nullptr;
    // The loop does not stop at a match, so if several fitted, the one nearest the start of the
    // file would remain.
    for (const XmlElement *c : componentRoot.children(QStringLiteral("component"))) {
        if (c->child(QStringLiteral("name"))->text() == QLatin1String("HFRCO") &&
            c->child(QStringLiteral("family"))->text() == QLatin1String("Pellow"))
            hfrco = c;
    }
    ASSERT_NE(hfrco, nullptr);
    const QList<XmlElement *> options =
        hfrco->child(QStringLiteral("configuration"))->children(QStringLiteral("option"));
    // In the file the options run the other way, from 28MHz down to 1MHz.
    EXPECT_EQ(texts(options), (QStringList{"1MHz", "7MHz", "11MHz", "14MHz", "21MHz", "28MHz"}));
    EXPECT_EQ(hfrco->child(QStringLiteral("description"))->text(), QStringLiteral("description not a text node"));

    const XmlFile cells(QStringLiteral(":/data/batterycells.xml"));
    const XmlElement cellRoot(cells.rootElement());
    const XmlElement *alkaline = cellRoot.children(QStringLiteral("batterycell")).last();
    const QStringList numerator = alkaline->child(QStringLiteral("open_circuit_voltage"))
                                      ->child(QStringLiteral("rational"))
                                      ->child(QStringLiteral("numerator"))
                                      ->numberList();
    ASSERT_EQ(numerator.size(), 4);
    // Line breaks and tabs from the file stay in the parts, so code that turns them into numbers
    // must cope with white space at both ends.
    EXPECT_TRUE(numerator.first().startsWith(QLatin1Char('\n')));
    EXPECT_EQ(numerator.at(1), QStringLiteral(" -248.2"));
    EXPECT_TRUE(numerator.last().endsWith(QLatin1Char('\t')));
}

// Wraps many siblings after the document that parsed them is gone, as the definition manager
// wraps its trees: every child node is taken from the DOM once.
TEST(XmlElement, EachChildNodeIsVisitedOnce)
{
    const int siblings = 10000;
    QString xml = QStringLiteral("<definitions>");
    for (int i = 0; i < siblings; ++i)
        xml += QStringLiteral("<option>%1</option><!-- %1 -->").arg(i);
    xml += QStringLiteral("</definitions>");
    QDomElement element;
    {
        // The document ends with this block, while the element keeps the tree alive through Qt's
        // reference counting.
        QDomDocument document;
        ASSERT_TRUE(document.setContent(xml));
        element = document.documentElement();
    }
    // The counter is shared by all elements and keeps growing, so the test takes the difference.
    const quint64 before = XmlElement::childNodeVisits();
    const XmlElement root(element);
    // Per sibling: the option, its text node and the comment.
    EXPECT_EQ(XmlElement::childNodeVisits() - before, quint64(3 * siblings));
    EXPECT_EQ(root.children(QStringLiteral("option")).size(), siblings);
    EXPECT_EQ(root.child(QStringLiteral("option"))->text(), QString::number(siblings - 1));
    // Option i stands at position 2i and its comment at 2i + 1, so 1234 is found at 2468 and 2469;
    // position 20000 is just past the end.
    EXPECT_EQ(root.childAt(2 * 1234)->text(), QStringLiteral("1234"));
    EXPECT_EQ(root.childAt(2 * 1234 + 1)->tagName(), QStringLiteral("Not an element"));
    EXPECT_EQ(root.childAt(2 * siblings), nullptr);
}

class DefinitionFile : public ::testing::Test
{
protected:
    // Always writes to the same path, so a second call replaces the first file and a path returned
    // earlier then names the new content. The file is closed on return, which puts the bytes on
    // disk before anyone reads them.
    QString write(const QByteArray &content)
    {
        const QString path = m_folder.filePath(QStringLiteral("definitions.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    // Opens and closes the given number of elements on one line, three characters for each opening
    // tag.
    static QByteArray nested(int levels)
    {
        return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
    }

    QTemporaryDir m_folder;
};

struct DamageCase
{
    const char *title;
    const char *content;
    // Where the error must be reported, counted from 1.
    int line;
};

void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.title; }

class DamagedDefinitionFile : public DefinitionFile, public ::testing::WithParamInterface<DamageCase>
{};

TEST_P(DamagedDefinitionFile, IsNamedWithItsLine)
{
    const QString path = write(GetParam().content);
    QDomDocument document;
    QString error;
    EXPECT_EQ(XmlFile::read(path, document, &error), XmlFile::Reading::Damaged);
    // The path is escaped because its dots and slashes go into a pattern. The column may be any
    // number, but some text has to follow it.
    const QString expected = QStringLiteral("Could not set content: \"%1\" line %2, column \\d+: \\S")
                                 .arg(QRegularExpression::escape(path))
                                 .arg(GetParam().line);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + expected).match(error).hasMatch()) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDefinitionFile,
                         ::testing::Values(DamageCase{"mismatched end tag", "<cells>\n<cell>\n</cells>\n", 3},
                                           DamageCase{"cut off", "<cells>\n  <cell>x</cell>\n", 3},
                                           DamageCase{"unquoted attribute", "<cells>\n<cell x=1/>\n</cells>", 2},
                                           DamageCase{"empty", "", 1}));

TEST_F(DefinitionFile, NestingIsBoundedBeforeTheParserDescends)
{
    QDomDocument document;
    QString error;
    // Exactly 256 levels are still read; the loop below starts one above.
    EXPECT_EQ(XmlFile::read(write(nested(XmlFile::maxNesting)), document, &error), XmlFile::Reading::Parsed);
    EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("a"));

    for (const int levels : {XmlFile::maxNesting + 1, 200000}) {
        QDomDocument deep;
        const QString path = write(nested(levels));
        // Both depths give the same error, as checking stops at the 257th opening tag however many
        // follow.
        EXPECT_EQ(XmlFile::read(path, deep, &error), XmlFile::Reading::Damaged) << levels;
        // The 257th "<a>" ends in column 3 x 257 of the only line.
        EXPECT_EQ(error, QStringLiteral("Could not set content: \"%1\" line 1, column 771: elements nested deeper "
                                        "than 256 levels")
                             .arg(path));
        EXPECT_TRUE(deep.documentElement().isNull());
    }

    // Entities count with their expansion; an undeclared one stops the reading before the
    // nesting behind it could reach the parser.
    QByteArray entities = "<!DOCTYPE r [\n<!ENTITY e0 \"<a/>\">\n";
    // e0 is one element, and each further entity wraps the one before, so e256 stands for 257
    // nested elements, or 258 inside "r", though the file itself is hardly nested.
    for (int i = 1; i <= XmlFile::maxNesting; ++i)
        entities += QStringLiteral("<!ENTITY e%1 \"<a>&e%2;</a>\">\n").arg(i).arg(i - 1).toLatin1();
    entities += "]>\n<r>&e" + QByteArray::number(XmlFile::maxNesting) + ";</r>";
    QDomDocument expanded;
    EXPECT_EQ(XmlFile::read(write(entities), expanded, &error), XmlFile::Reading::Damaged);
    EXPECT_TRUE(error.endsWith(QStringLiteral(": elements nested deeper than 256 levels"))) << error.toStdString();
    QDomDocument undeclared;
    EXPECT_EQ(XmlFile::read(write("<r>&undeclared;" + nested(200000) + "</r>"), undeclared, &error),
              XmlFile::Reading::Damaged);
    EXPECT_TRUE(error.contains(QStringLiteral("line 1, column "))) << error.toStdString();
}

TEST_F(DefinitionFile, DamageEndsTheProgramWithItsText)
{
    // In this style GoogleTest starts the test program anew for each expected death, and the new
    // process runs this test from its beginning.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = write("<cells>\n<cell>\n</cells>\n");
    // The new process has a temporary folder of its own, so the pattern leaves the folder open and
    // fixes just the file name. This check comes before the next write(), which replaces the file.
    EXPECT_DEATH(XmlFile file(path), "Could not set content: \".*definitions.xml\" line 3");
    const QString deep = write(nested(200000));
    EXPECT_DEATH(XmlFile file(deep), "nested deeper than 256 levels");
}

} // namespace
