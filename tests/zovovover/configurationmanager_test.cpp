/*
 * Checks the manager behind the settings panels and the property browser parts it is built on.
 * Properties added to a ConfigurationManager get editors, and each value goes as text into a
 * table, either the caller's or the manager's own. Open groups hold their properties back until
 * they are closed, so a caller adds groups and properties, calls finalise and then reads values.
 * The last tests drive the property manager and the group box browser directly, for the rules on
 * enum positions, nesting and live editors.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

#include "application.h"
#include "messagecapture.h"
#include "zovovover/propertybrowser/qtvarianteditorfactory.h"
#include "zovovover/propertybrowser/qtvariantpropertymanager.h"
#include "zovovover/ui/configurationmanager.h"

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// The tests pick options by position, so the order matters: 1 is 7MHz, 3 is 14MHz and 5 is 28MHz.
const QStringList hfrcoOptions{"1MHz", "7MHz", "11MHz", "14MHz", "21MHz", "28MHz"};

// Both limits are inclusive: with limits(1, 3), the values 1 and 3 are themselves allowed.
QHash<QString, QVariant> limits(int minimum, int maximum)
{
    return {{QStringLiteral("minimum"), minimum}, {QStringLiteral("maximum"), maximum}};
}

TEST(ConfigurationManager, SingleOptionChoiceReportsOnce)
{
    QHash<QString, QVariant> table;
    ConfigurationManager manager(&table);
    QSignalSpy updates(&manager, &ConfigurationManager::configurationUpdate);
    manager.addEnum(QStringLiteral("Frequency"), QStringLiteral("32MHz"), {QStringLiteral("32MHz")});
    // Giving the property its names already selects position 0. That is the default here, so
    // setting the default changes nothing and no second update follows.
    EXPECT_EQ(updates.count(), 1);
    // The signal's argument is the manager itself, so a receiver can read the values from it.
    EXPECT_EQ(updates.first().first().value<ConfigurationManager *>(), &manager);
    EXPECT_EQ(table.value(QStringLiteral("Frequency")), QVariant(QStringLiteral("32MHz")));
    auto *box = manager.findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("32MHz"));
}

TEST(ConfigurationManager, ChoiceStartsOnTheDefault)
{
    QHash<QString, QVariant> table;
    ConfigurationManager manager(&table);
    QSignalSpy updates(&manager, &ConfigurationManager::configurationUpdate);
    manager.addEnum(QStringLiteral("Frequency"), QStringLiteral("14MHz"), hfrcoOptions);
    // The names first select 1MHz at position 0, then the default moves the choice to 14MHz at
    // position 3: two updates for one added property.
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(table.value(QStringLiteral("Frequency")).toString(), QStringLiteral("14MHz"));
    auto *box = manager.findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 6);
    EXPECT_EQ(box->currentText(), QStringLiteral("14MHz"));

    // Choosing in the editor stores the option's text, not its position.
    box->setCurrentIndex(1);
    EXPECT_EQ(table.value(QStringLiteral("Frequency")), QVariant(QStringLiteral("7MHz")));
    EXPECT_EQ(updates.count(), 3);
}

TEST(ConfigurationManager, UnknownDefaultFallsBackToTheFirstOption)
{
    MessageCapture capture;
    ConfigurationManager manager;
    manager.addEnum(QStringLiteral("Cell type"), QStringLiteral("AA?"),
                    {QStringLiteral("Alkaline AA"), QStringLiteral("CR2016")});
    // Reading before finalising would log a warning and spoil the check below that an unknown
    // default is accepted silently.
    manager.finalise();
    EXPECT_EQ(manager.value(QStringLiteral("Cell type")).toString(), QStringLiteral("Alkaline AA"));
    EXPECT_TRUE(capture.m_messages.isEmpty());
}

TEST(ConfigurationManager, IntegerValueIsStoredAsTextWithinItsLimits)
{
    QHash<QString, QVariant> table;
    ConfigurationManager manager(&table);
    manager.addValue(QStringLiteral("Number of parallels"), QVariant::Int, 1, limits(1, 3));
    // The table holds the text "1", not the integer, although the property and its spin box work
    // with numbers.
    EXPECT_EQ(table.value(QStringLiteral("Number of parallels")), QVariant(QStringLiteral("1")));
    auto *spin = manager.findChild<QSpinBox *>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->maximum(), 3);
    EXPECT_EQ(spin->minimum(), 1);
    spin->setValue(3);
    EXPECT_EQ(table.value(QStringLiteral("Number of parallels")), QVariant(QStringLiteral("3")));
    spin->setValue(2);
    EXPECT_EQ(table.value(QStringLiteral("Number of parallels")), QVariant(QStringLiteral("2")));

    // Past the spin box, through the property itself: the manager keeps the value within its
    // limits, and the editor follows.
    ASSERT_EQ(manager.properties().size(), 1);
    QtProperty *property = manager.properties().first();
    // The generic property is exchanged for its variant form, which has the setValue needed to
    // bypass the editor.
    QtVariantProperty *variant = property->propertyManager()->variantProperty(property);
    ASSERT_NE(variant, nullptr);
    // With limits 1 to 3, the 4 becomes 3 and the -2 below becomes 1, in the table and in the spin
    // box alike.
    variant->setValue(4);
    EXPECT_EQ(table.value(QStringLiteral("Number of parallels")), QVariant(QStringLiteral("3")));
    EXPECT_EQ(spin->value(), 3);
    variant->setValue(-2);
    EXPECT_EQ(table.value(QStringLiteral("Number of parallels")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(spin->value(), 1);
}

// An integer given as the default, with limits 1 to 3, and the text expected in the table
// afterwards.
struct LimitCase
{
    int given;
    const char *stored;
};

// Makes gtest name a failing case by its given value instead of dumping the bytes of the struct.
void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.given; }

class IntegerLimits : public ::testing::TestWithParam<LimitCase>
{};

TEST_P(IntegerLimits, ValuesOutsideTheLimitsBecomeTheNearestLimit)
{
    ConfigurationManager manager;
    // The value is out of limits from the start here, so this covers the default given to addValue
    // and not a later edit.
    manager.addValue(QStringLiteral("Cells in series"), QVariant::Int, GetParam().given, limits(1, 3));
    manager.finalise();
    EXPECT_EQ(manager.value(QStringLiteral("Cells in series")), QVariant(QString::fromLatin1(GetParam().stored)));
}

// Covers a value above the range, two below it including a negative one, and one inside that must
// pass unchanged.
INSTANTIATE_TEST_SUITE_P(Counts, IntegerLimits,
                         ::testing::Values(LimitCase{7, "3"}, LimitCase{0, "1"}, LimitCase{-5, "1"},
                                           LimitCase{2, "2"}));

TEST(ConfigurationManager, GroupIsShownWhenClosedAndReadingFinalisesOnce)
{
    MessageCapture capture;
    ConfigurationManager manager;
    manager.addGroup(QStringLiteral("Dezuruv setup"));
    manager.addEnum(QStringLiteral("Cell type"), QStringLiteral("CR2016"),
                    {QStringLiteral("Alkaline AA"), QStringLiteral("CR2016")});
    manager.addValue(QStringLiteral("Number of parallels"), QVariant::Int, 2, limits(1, 3));
    manager.addValue(QStringLiteral("Cells in series"), QVariant::Int, 1, limits(1, 3));
    // The group is still open, so its properties have not reached the browser and no box exists
    // yet.
    EXPECT_TRUE(manager.findChildren<QGroupBox *>().isEmpty());

    // This read comes before finalise. The manager warns, closes the open group itself and then
    // answers, which is why the box can be found afterwards.
    EXPECT_EQ(manager.value(QStringLiteral("Number of parallels")).toString(), QStringLiteral("2"));
    EXPECT_EQ(capture.count(QtWarningMsg), 1);
    EXPECT_TRUE(capture.contains(QtWarningMsg, QStringLiteral("Value retrieved with unfinalised configuration")));
    const QList<QGroupBox *> boxes = manager.findChildren<QGroupBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->title(), QStringLiteral("Dezuruv setup"));
    // The two counts and the cell choice are in the one box, so closing the group moved the three
    // properties together.
    EXPECT_EQ(boxes.first()->findChildren<QSpinBox *>().size(), 2);
    EXPECT_EQ(boxes.first()->findChildren<QComboBox *>().size(), 1);

    EXPECT_EQ(manager.value(QStringLiteral("Cell type")).toString(), QStringLiteral("CR2016"));
    // The first read left the configuration finalised, so the second one adds no warning.
    EXPECT_EQ(capture.count(QtWarningMsg), 1);
    // An unknown name gives an invalid value, which a caller can tell from a stored empty text.
    EXPECT_FALSE(manager.value(QStringLiteral("never added")).isValid());
}

TEST(ConfigurationManager, SubGroupWithoutGroupIsRefused)
{
    MessageCapture capture;
    ConfigurationManager manager;
    // A subgroup needs an open group to go into. The call warns and opens nothing, leaving the
    // manager usable.
    manager.addSubGroup(QStringLiteral("inner"));
    EXPECT_TRUE(
        capture.contains(QtWarningMsg, QStringLiteral("Tried to add subGroup to configurationManager without groups")));
    manager.addEnum(QStringLiteral("Frequency"), QStringLiteral("32MHz"), {QStringLiteral("32MHz")});
    // Nothing was open, so the property went to the top level at once.
    ASSERT_EQ(manager.properties().size(), 1);
    EXPECT_EQ(manager.properties().first()->propertyName(), QStringLiteral("Frequency"));
    EXPECT_TRUE(manager.findChildren<QGroupBox *>().isEmpty());
    EXPECT_EQ(manager.findChildren<QComboBox *>().size(), 1);
}

TEST(ConfigurationManager, ClosingWithoutOpenGroupsDoesNothing)
{
    MessageCapture capture;
    ConfigurationManager manager;
    // There is nothing to close, neither for endGroup nor for finalise, and both return without a
    // message.
    manager.endGroup();
    manager.finalise();
    EXPECT_TRUE(manager.properties().isEmpty());
    EXPECT_TRUE(capture.m_messages.isEmpty());
}

TEST(ConfigurationManager, SubGroupsNestInsideTheirGroup)
{
    ConfigurationManager manager;
    manager.addGroup(QStringLiteral("outer"));
    manager.addSubGroup(QStringLiteral("inner"));
    manager.addEnum(QStringLiteral("a"), QStringLiteral("x"), {QStringLiteral("x")});
    // Closes just the innermost group, so "b" goes into "outer", beside "inner". Finalising then
    // closes "outer".
    manager.endGroup();
    manager.addEnum(QStringLiteral("b"), QStringLiteral("y"), {QStringLiteral("y")});
    manager.finalise();
    ASSERT_EQ(manager.properties().size(), 1);
    QGroupBox *outer = nullptr;
    // The search is recursive and finds both boxes, so the title has to tell them apart.
    for (QGroupBox *box : manager.findChildren<QGroupBox *>()) {
        if (box->title() == QLatin1String("outer"))
            outer = box;
    }
    ASSERT_NE(outer, nullptr);
    const QList<QGroupBox *> inner = outer->findChildren<QGroupBox *>();
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner.first()->title(), QStringLiteral("inner"));
    EXPECT_EQ(inner.first()->findChildren<QComboBox *>().size(), 1);
    // The outer box counts two combo boxes because the one of "a" inside "inner" is found too.
    EXPECT_EQ(outer->findChildren<QComboBox *>().size(), 2);
    EXPECT_EQ(manager.value(QStringLiteral("a")).toString(), QStringLiteral("x"));
    EXPECT_EQ(manager.value(QStringLiteral("b")).toString(), QStringLiteral("y"));
}

TEST(ConfigurationManager, CallersTableKeepsTheLastValues)
{
    // The table is declared outside the block so that it outlives the manager, which writes to it
    // through the pointer.
    QHash<QString, QVariant> table;
    {
        ConfigurationManager manager(&table);
        manager.addEnum(QStringLiteral("Frequency"), QStringLiteral("14MHz"), hfrcoOptions);
        manager.finalise();
        // Position 5 is 28MHz. The change comes after finalise and must still reach the table
        // before the manager is destroyed.
        manager.findChild<QComboBox *>()->setCurrentIndex(5);
    }
    EXPECT_EQ(table.value(QStringLiteral("Frequency")).toString(), QStringLiteral("28MHz"));
}

TEST(QtVariantPropertyManager, EnumRefusesPositionsOutsideItsNames)
{
    QtVariantPropertyManager manager;
    QtVariantProperty *property = manager.addProperty(QtVariantPropertyManager::enumTypeId(), "e");
    QSignalSpy changes(&manager, &QtVariantPropertyManager::valueChanged);
    // An enum without names has no valid position and reads -1, so even 0 is refused, without a
    // signal.
    EXPECT_EQ(property->value().toInt(), -1);
    property->setValue(0);
    EXPECT_EQ(changes.count(), 0);
    // Setting names moves the value from -1 to 0, the first of the two changes counted below. The
    // attempts at -1 and 2 are refused silently, and the step to 1 is the second.
    property->setAttribute(QStringLiteral("enumNames"), QStringList{"a", "b"});
    EXPECT_EQ(property->value().toInt(), 0);
    EXPECT_EQ(property->valueText(), QStringLiteral("a"));
    property->setValue(-1);
    property->setValue(2);
    EXPECT_EQ(property->value().toInt(), 0);
    property->setValue(1);
    EXPECT_EQ(property->valueText(), QStringLiteral("b"));
    EXPECT_EQ(changes.count(), 2);
    // A type the manager does not support gives null, so callers have to check the result for
    // types they are not sure of.
    EXPECT_EQ(manager.addProperty(QVariant::Rect, "unsupported"), nullptr);
}

TEST(QtVariantPropertyManager, SubPropertiesCannotFormACycle)
{
    QtVariantPropertyManager manager;
    QtVariantProperty *a = manager.addProperty(QtVariantPropertyManager::groupTypeId(), "a");
    QtVariantProperty *b = manager.addProperty(QtVariantPropertyManager::groupTypeId(), "b");
    // This first call is accepted. The next would close a loop, the one after would nest "a" in
    // itself, and the last repeats an existing link; all three are ignored, leaving one
    // subproperty.
    a->addSubProperty(b);
    b->addSubProperty(a);
    a->addSubProperty(a);
    a->addSubProperty(b);
    EXPECT_EQ(a->subProperties().size(), 1);
    EXPECT_TRUE(b->subProperties().isEmpty());
}

TEST(QtGroupBoxPropertyBrowser, ShowsSubPropertiesAddedLater)
{
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    QtGroupBoxPropertyBrowser browser;
    // The browser asks the factory for editors, so the two must be linked before properties are
    // added, or no spin box would appear.
    browser.setFactoryForManager(&manager, &factory);
    QtVariantProperty *group = manager.addProperty(QtVariantPropertyManager::groupTypeId(), "g");
    browser.addProperty(group);
    QtVariantProperty *count = manager.addProperty(QVariant::Int, "count");
    // The group is already on display, so the browser has to react to the insertion and create the
    // editor by itself.
    group->addSubProperty(count);
    auto *spin = browser.findChild<QSpinBox *>();
    ASSERT_NE(spin, nullptr);
    // The link works in both directions: first from the property to the spin box, then from the
    // spin box to the property.
    count->setValue(5);
    EXPECT_EQ(spin->value(), 5);
    spin->setValue(7);
    EXPECT_EQ(count->value().toInt(), 7);
    // Removing the subproperty takes its editor away at once, with no event loop run in between,
    // so the spin pointer must not be used after this.
    group->removeSubProperty(count);
    EXPECT_EQ(browser.findChild<QSpinBox *>(), nullptr);
}

} // namespace
