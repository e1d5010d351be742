/*
 * Compares the built-in XML definitions with the values the program relies on: energy modes,
 * components, cells, the two program-wide voltages and the family list. Most checks go through
 * DefinitionManager, whose one instance comes from the global environment, while two tests open
 * the resource files directly. Texts are compared exactly as written, including blanks around
 * numbers, because no conversion happens at this level. The order of XmlElement::children is the
 * thing to watch: it runs from the last entry to the first, so code that needs document order
 * walks it backwards.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "definitionsenvironment.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/xmlelement.h"
#include "zovovover/model/xmlfile.h"

namespace {

::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

// A missing child gives a null string, which compares equal to an empty text. Where absence itself
// matters, the tests check child() for null instead.
QString childText(const XmlElement *element, const char *tag)
{
    const XmlElement *child = element->child(QString::fromLatin1(tag));
    return child ? child->text() : QString();
}

QStringList componentNames(const XmlElement *list)
{
    QStringList names;
    const QList<XmlElement *> entries = list->children(QStringLiteral("component"));
    // children() lists the last entry first, so the reverse walk restores the order of the
    // document.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        names.append((*it)->text());
    return names;
}

TEST(DefinitionManager, EnergyModesOfAFamilyInDocumentOrder)
{
    for (const char *family : {"Pellow", "Cardle"}) {
        // Unlike children(), energyModes already returns document order, so the position in the
        // list equals the number of the mode.
        const QList<XmlElement *> modes = DefinitionManager::energyModes(QString::fromLatin1(family));
        QStringList names;
        for (const XmlElement *mode : modes)
            names.append(childText(mode, "name"));
        EXPECT_EQ(names, (QStringList{"EM0", "EM1", "EM2", "EM3", "EM4"})) << family;
    }
    // An unknown family and an empty name both give an empty list rather than an error.
    EXPECT_TRUE(DefinitionManager::energyModes(QStringLiteral("Brannock")).isEmpty());
    EXPECT_TRUE(DefinitionManager::energyModes(QString()).isEmpty());
}

// The expected content of one energy mode, with the currents as raw text and the component lists
// given by their sizes.
struct ModeCase
{
    const char *family;
    // Serves both as the position in the family's mode list and as the digit in the mode's name.
    int index;
    const char *baseCurrent;
    const char *coefficient; // null: absent
    int clocks;
    int peripherals;
};

// Gives readable case names in failures, such as Pellow_EM0.
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.family << "_EM" << c.index; }

class EnergyModeContent : public ::testing::TestWithParam<ModeCase>
{};

TEST_P(EnergyModeContent, CurrentsAndComponentLists)
{
    const ModeCase &c = GetParam();
    const XmlElement *mode = DefinitionManager::energyModes(QString::fromLatin1(c.family)).at(c.index);
    EXPECT_EQ(childText(mode, "base_current"), QString::fromLatin1(c.baseCurrent));
    // For a null coefficient the element must be missing altogether; comparing texts would let an
    // empty element pass.
    if (c.coefficient) {
        EXPECT_EQ(childText(mode, "frequency_coefficient"), QString::fromLatin1(c.coefficient));
    } else {
        EXPECT_EQ(mode->child(QStringLiteral("frequency_coefficient")), nullptr);
    }
    // The lists must exist even when they are empty, as for EM4 with 0 clocks and 0 peripherals.
    ASSERT_NE(mode->child(QStringLiteral("available_clocks")), nullptr);
    ASSERT_NE(mode->child(QStringLiteral("available_peripherals")), nullptr);
    EXPECT_EQ(componentNames(mode->child(QStringLiteral("available_clocks"))).size(), c.clocks);
    EXPECT_EQ(componentNames(mode->child(QStringLiteral("available_peripherals"))).size(), c.peripherals);
    const QString name = QStringLiteral("EM%1").arg(c.index);
    // The identifier is the family in upper case plus the mode's name: Pellow and 0 give
    // PELLOW_EM0.
    EXPECT_EQ(childText(mode, "identifier"), QString::fromLatin1(c.family).toUpper() + "_" + name);
    const XmlElement *configuration = mode->child(QStringLiteral("configuration"));
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(childText(configuration, "name"), QStringLiteral("Description"));
    EXPECT_EQ(childText(configuration, "type"), QStringLiteral("Text"));
    EXPECT_EQ(childText(configuration, "default"), name);
}

// The blanks inside the quotes belong to the file's text, so " 610nA " without them would fail.
INSTANTIATE_TEST_SUITE_P(BuiltIn, EnergyModeContent,
                         ::testing::Values(ModeCase{"Pellow", 0, " 21.56uA ", " 176.44E-12 ", 4, 24},
                                           ModeCase{"Pellow", 1, " 39.19uA ", " 41.81E-12 ", 4, 24},
                                           ModeCase{"Pellow", 2, " 610nA ", nullptr, 2, 12},
                                           ModeCase{"Pellow", 3, " 590nA ", nullptr, 0, 7},
                                           ModeCase{"Pellow", 4, " 20nA ", nullptr, 0, 0},
                                           ModeCase{"Cardle", 0, " 49.6095uA ", " 174.726E-12 ", 4, 23},
                                           ModeCase{"Cardle", 1, " 55.0474uA ", " 39.7953E-12 ", 4, 23},
                                           ModeCase{"Cardle", 2, " 800nA ", nullptr, 2, 14},
                                           ModeCase{"Cardle", 3, " 590nA ", nullptr, 0, 8},
                                           ModeCase{"Cardle", 4, " 20nA ", nullptr, 0, 0}));

TEST(DefinitionManager, ClockListsAndPeripheralListsAsWritten)
{
    const XmlElement *em0 = DefinitionManager::energyModes(QStringLiteral("Pellow")).at(0);
    EXPECT_EQ(componentNames(em0->child(QStringLiteral("available_clocks"))),
              (QStringList{"HFXO", "HFRCO", "LFXO", "LFRCO"}));
    const XmlElement *em3 = DefinitionManager::energyModes(QStringLiteral("Cardle")).at(3);
    EXPECT_EQ(componentNames(em3->child(QStringLiteral("available_peripherals"))),
              (QStringList{"PCNT0", "ACMP0", "ACMP1", "VCMP", "WDG", "OPAMP0", "OPAMP1", "OPAMP2"}));
    const XmlElement *pellowEm2 = DefinitionManager::energyModes(QStringLiteral("Pellow")).at(2);
    EXPECT_EQ(childText(pellowEm2, "description"), QStringLiteral("Enter EM1"));
    const XmlElement *pellowEm3 = DefinitionManager::energyModes(QStringLiteral("Pellow")).at(3);
    const XmlElement *triggers = pellowEm3->child(QStringLiteral("wakeup_triggers"));
    ASSERT_NE(triggers, nullptr);
    const QList<XmlElement *> entries = triggers->children(QStringLiteral("wakeup_trigger"));
    ASSERT_EQ(entries.size(), 5);
    // The list is reversed, so last() is the first trigger in the file and at(3) below is the
    // second of the five.
    EXPECT_EQ(childText(entries.last(), "component"), QStringLiteral("ACMP"));
    EXPECT_EQ(childText(entries.last(), "description"), QStringLiteral("Edge interrupt"));
    EXPECT_EQ(childText(entries.at(3), "description"), QStringLiteral("Asynchronous pin interrupt"));
}

TEST(DefinitionManager, ComponentFileHoldsFiftySevenDefinitionsInOrder)
{
    // Reads the resource directly, as DefinitionManager looks components up one at a time by
    // family and name.
    const XmlFile file(QStringLiteral(":/data/components.xml"));
    const XmlElement root(file.rootElement());
    const QList<XmlElement *> all = root.children(QStringLiteral("component"));
    ASSERT_EQ(all.size(), 57);
    QStringList pellow, cardle, brannock;
    // Walking backwards gives each family's names in file order, which the comparison with the
    // sorted copies depends on.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const QString family = childText(*it, "family");
        (family == "Pellow" ? pellow : family == "Cardle" ? cardle : brannock).append(childText(*it, "name"));
    }
    // The three sizes add up to 30 + 26 + 1 = 57. The third list takes whatever is neither Pellow
    // nor Cardle, so expecting just ADC there also rules out a further family.
    EXPECT_EQ(pellow.size(), 30);
    EXPECT_EQ(cardle.size(), 26);
    EXPECT_EQ(brannock, QStringList{"ADC"});
    // Each family's definitions have to stand in sorted order, so a new component belongs at its
    // sorted place in the file and raises the counts above.
    QStringList sorted = pellow;
    sorted.sort();
    EXPECT_EQ(pellow, sorted);
    sorted = cardle;
    sorted.sort();
    EXPECT_EQ(cardle, sorted);
    // File order: Pellow, then Brannock, then Cardle.
    EXPECT_EQ(childText(all.at(26), "family"), QStringLiteral("Brannock"));
}

// The expected raw texts of one component, looked up by family and name together.
struct ComponentCase
{
    const char *family;
    const char *name;
    const char *description; // null: empty element
    const char *baseCurrent; // null: absent
    const char *coefficient; // null: absent
};

void PrintTo(const ComponentCase &c, std::ostream *os) { *os << c.family << "_" << c.name; }

class ComponentContent : public ::testing::TestWithParam<ComponentCase>
{};

TEST_P(ComponentContent, AsWritten)
{
    const ComponentCase &c = GetParam();
    const XmlElement *definition =
        DefinitionManager::component(QString::fromLatin1(c.family), QString::fromLatin1(c.name));
    ASSERT_NE(definition, nullptr);
    // Wraps the single definition so that its child texts can be read by tag name.
    const XmlFile texts(definition->element());
    // A null expectation becomes a null QString, which equals an empty one, so here an absent
    // element and an empty element both satisfy it.
    EXPECT_EQ(texts.value(QStringLiteral("description")), QString::fromLatin1(c.description));
    EXPECT_EQ(texts.value(QStringLiteral("base_current")), QString::fromLatin1(c.baseCurrent));
    EXPECT_EQ(texts.value(QStringLiteral("frequency_coefficient")), QString::fromLatin1(c.coefficient));
}

// HFRCO appears for both families with different currents, which shows that the family is part of
// the key.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, ComponentContent,
    ::testing::Values(ComponentCase{"Pellow", "HFRCO", nullptr, " 18.0uA ", " 4.0E-12 "},
                      ComponentCase{"Cardle", "HFRCO", nullptr, " 25.4876 uA ", " 3.68059E-12 "},
                      ComponentCase{"Pellow", "HFXO", nullptr, "165 uA", nullptr},
                      ComponentCase{"Pellow", "TIMER0", "General Purpose Timer 0", nullptr, "8.75E-12"},
                      ComponentCase{"Pellow", "EBI", "External Bus Interface", nullptr, "1.56E-12"},
                      ComponentCase{"Pellow", "LCD", "LCD Controller", "250nA", nullptr},
                      ComponentCase{"Cardle", "OPAMP2", "Operational Amplifier 2", "100 uA", nullptr},
                      ComponentCase{"Cardle", "ADC", "Analog to Digital Converter", "67 uA", nullptr},
                      ComponentCase{"Pellow", "UART0", "Universal Asynchronous Receive/Transmit 0", nullptr,
                                    "5.63E-12"},
                      ComponentCase{"Brannock", "ADC", nullptr, nullptr, nullptr}));

TEST(DefinitionManager, ComponentLookups)
{
    // The families differ in what they offer: EBI exists for Pellow but not for Cardle, and the
    // OPAMP entries the other way round. A name that is valid in one family gives null in the
    // other.
    EXPECT_EQ(DefinitionManager::component(QStringLiteral("Pellow"), QStringLiteral("WDG")), nullptr);
    EXPECT_EQ(DefinitionManager::component(QStringLiteral("Cardle"), QStringLiteral("LESENSE")), nullptr);
    EXPECT_EQ(DefinitionManager::component(QStringLiteral("Cardle"), QStringLiteral("EBI")), nullptr);
    EXPECT_EQ(DefinitionManager::component(QStringLiteral("Pellow"), QStringLiteral("OPAMP0")), nullptr);
    EXPECT_NE(DefinitionManager::component(QStringLiteral("Pellow"), QStringLiteral("PCNT")), nullptr);

    const XmlElement *hfxo = DefinitionManager::component(QStringLiteral("Cardle"), QStringLiteral("HFXO"));
    ASSERT_NE(hfxo, nullptr);
    const XmlElement *configuration = hfxo->child(QStringLiteral("configuration"));
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(childText(configuration, "default"), QStringLiteral("32MHz"));
    // A single option, so a choice built from this definition can hold nothing but its default.
    EXPECT_EQ(configuration->children(QStringLiteral("option")).size(), 1);
    const XmlElement *hfrco = DefinitionManager::component(QStringLiteral("Cardle"), QStringLiteral("HFRCO"));
    EXPECT_EQ(childText(hfrco, "enabled"), QStringLiteral("true"));
}

TEST(DefinitionManager, CellsByExactName)
{
    const QStringList names = DefinitionManager::dezuruvCellNames();
    // The size is checked on the list because the set below would hide a duplicate. The set in
    // turn leaves the order of the names open.
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(
        QSet<QString>(names.begin(), names.end()),
        (QSet<QString>{"Alkaline AA", "Alkaline AAA", "CR2016", "CR2025", "CR2032", "Lithium AA", "Lithium AAA"}));
    EXPECT_NE(DefinitionManager::dezuruvCell(QStringLiteral("CR2032")), nullptr);
    // Names match exactly: neither a different case nor a trailing blank is forgiven.
    EXPECT_EQ(DefinitionManager::dezuruvCell(QStringLiteral("cr2032")), nullptr);
    EXPECT_EQ(DefinitionManager::dezuruvCell(QStringLiteral("CR2032 ")), nullptr);
}

TEST(DefinitionManager, ProgramWideVoltages)
{
    EXPECT_DOUBLE_EQ(supplyVoltage.value(), 3.0);
    EXPECT_DOUBLE_EQ(cutoffVoltage.value(), 1.85);
    // The argument is the number of decimals. With two of them the full 1.85 is shown, followed by
    // the unit.
    EXPECT_EQ(cutoffVoltage.toString(2), QStringLiteral("1.85V"));
}

TEST(DefinitionManager, FamiliesFileIsAmongTheResources)
{
    const XmlFile file(QStringLiteral(":/data/families.xml"));
    const XmlElement root(file.rootElement());
    const QList<XmlElement *> families = root.children(QStringLiteral("family"));
    ASSERT_EQ(families.size(), 2);
    // This is the raw text in the file, 1.8V, and not the program-wide cutoff of 1.85 V checked
    // above.
    for (const XmlElement *family : families)
        EXPECT_EQ(childText(family, "cutoff_voltage"), QStringLiteral("1.8V"));
}

TEST(DefinitionManagerDeathTest, SecondInstanceIsFatal)
{
    // Without a first instance the construction below would be legitimate and would not abort.
    ASSERT_NE(DefinitionManager::instance(), nullptr);
    // The statement runs in a child process, so the fatal error leaves this program and its
    // instance intact. The second argument is matched against the child's error output.
    EXPECT_DEATH({ DefinitionManager second; }, "Tried to construct singleton DefinitionManager twice");
}

} // namespace
