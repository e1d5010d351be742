#include <gtest/gtest.h>

#include <QDomDocument>

#include "zovovover/model/xmlelement.h"
#include "zovovover/model/xmlfile.h"
#include "zovovover/resources/definitionresources.h"

namespace {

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
    EXPECT_EQ(root.child(QStringLiteral("v"))->text(), QStringLiteral("3"));
    EXPECT_EQ(root.childAt(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(root.childAt(1)->tagName(), QStringLiteral("w"));
    EXPECT_EQ(root.childAt(4), nullptr);
    EXPECT_EQ(root.childAt(-1), nullptr);
    EXPECT_EQ(root.child(QStringLiteral("none")), nullptr);
    EXPECT_TRUE(root.children(QStringLiteral("none")).isEmpty());
    EXPECT_TRUE(root.children(QStringLiteral("V")).isEmpty());

    const XmlFile file(root.element());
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
    EXPECT_EQ(current->text(), QStringLiteral(" 21.56uA "));

    const XmlElement *description = root.child(QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    EXPECT_FALSE(description->isTextElement());
    EXPECT_EQ(description->text(), QStringLiteral("description not a text node"));

    const XmlElement *configuration = root.child(QStringLiteral("configuration"));
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->text(), QStringLiteral("configuration not a text node"));
    EXPECT_TRUE(configuration->numberList().isEmpty());

    const XmlElement *comment = root.childAt(4);
    ASSERT_NE(comment, nullptr);
    EXPECT_TRUE(comment->isNull());
    EXPECT_EQ(comment->tagName(), QStringLiteral("Not an element"));
    EXPECT_EQ(comment->text(), QStringLiteral("Not an element not a text node"));
    EXPECT_EQ(root.children(QStringLiteral("Not an element")).size(), 1);

    const XmlFile file(root.element());
    EXPECT_EQ(file.value(QStringLiteral("name")), QStringLiteral("EM0"));
    EXPECT_TRUE(file.value(QStringLiteral("description")).isEmpty());
    EXPECT_TRUE(file.value(QStringLiteral("configuration")).isEmpty());
}

TEST(XmlElement, NumberListKeepsEmptyAndUntrimmedParts)
{
    QDomDocument document;
    const XmlElement root(parse(QStringLiteral("<n>1, 2,,3,</n>"), document));
    EXPECT_EQ(root.numberList(), (QStringList{"1", " 2", "", "3", ""}));
}

TEST(XmlFile, MissingFileHasNoRootAndNoValues)
{
    const XmlFile file(QStringLiteral("/nonexistent/definitions.xml"));
    EXPECT_TRUE(file.rootElement().isNull());
    EXPECT_TRUE(file.value(QStringLiteral("name")).isEmpty());
    const XmlElement wrapped(file.rootElement());
    EXPECT_EQ(wrapped.childAt(0), nullptr);
    EXPECT_EQ(wrapped.child(QStringLiteral("name")), nullptr);
}

TEST(XmlFile, BuiltInDefinitionsKeepTheirOrderAndComments)
{
    initDefinitionResources();
    const XmlFile modes(QStringLiteral(":/data/energymodes.xml"));
    const XmlElement root(modes.rootElement());
    const QList<XmlElement *> all = root.children(QStringLiteral("energymode"));
    ASSERT_EQ(all.size(), 10);
    const XmlElement *first = all.last();
    EXPECT_EQ(first->child(QStringLiteral("base_current"))->text(), QStringLiteral(" 21.56uA "));
    EXPECT_EQ(first->children(QStringLiteral("frequency_coefficient")).size(), 1);
    EXPECT_EQ(first->children(QStringLiteral("Not an element")).size(), 1);

    const XmlFile components(QStringLiteral(":/data/components.xml"));
    const XmlElement componentRoot(components.rootElement());
    const XmlElement *hfrco = nullptr;
    for (const XmlElement *c : componentRoot.children(QStringLiteral("component"))) {
        if (c->child(QStringLiteral("name"))->text() == QLatin1String("HFRCO") &&
            c->child(QStringLiteral("family"))->text() == QLatin1String("Pellow"))
            hfrco = c;
    }
    ASSERT_NE(hfrco, nullptr);
    const QList<XmlElement *> options =
        hfrco->child(QStringLiteral("configuration"))->children(QStringLiteral("option"));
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
    EXPECT_TRUE(numerator.first().startsWith(QLatin1Char('\n')));
    EXPECT_EQ(numerator.at(1), QStringLiteral(" -248.2"));
    EXPECT_TRUE(numerator.last().endsWith(QLatin1Char('\t')));
}

} // namespace
