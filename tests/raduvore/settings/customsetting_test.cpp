/*
 * Exercises the choice, check box and number settings on their own, without a logic or a store.
 * Values go in through setValue() or the editor widget and come out as text from value(), while
 * code() gives the matching code object. A change is announced when the state really changes, not
 * when the same value is set again. A setting outlives its widget: it keeps its value after the
 * widget is deleted, and widget() then supplies a new one. settings_support::part() runs before a
 * setting is made.
 */
#include "settings_support.h"

#include "catalogue_fixture.h"

#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/customsettingcheckbox.h"
#include "raduvore/logic/framework/customsettingdouble.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "util/exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTest>

#include <boost/lexical_cast.hpp>
#include <gc/gc.h>
#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;

namespace {

// How often the setting announced a change.
class ChangeCounter
{
public:
    explicit ChangeCounter(CustomSetting *setting)
    {
        settings_support::part();
        // The connection has no context object and the lambda holds this, so the setting must not
        // announce a change after the counter is gone.
        QObject::connect(setting, qOverload<CustomSetting *>(&CustomSetting::valueChanged),
                         [this, setting](CustomSetting *s) {
                             EXPECT_EQ(s, setting);
                             ++m_count;
                         });
    }
    int m_count = 0;
};

std::unique_ptr<CustomSettingEnum> multiplexing()
{
    settings_support::part();
    auto setting = std::make_unique<CustomSettingEnum>("mux", "Multiplexing");
    setting->m_values.push_back(new EnumValue("static", "Static"));
    setting->m_values.push_back(new EnumValue("duplex", "Duplex"));
    // The choices are added before the combo box is created, and "static" at index 0 is then the
    // current one without a setValue().
    setting->createComboBox();
    return setting;
}

TEST(CustomSettingEnum, ReportsTheFirstChoiceThenTheSelectedId)
{
    auto setting = multiplexing();
    ChangeCounter changes(setting.get());
    EXPECT_EQ(setting->value(), "static");
    setting->setValue("duplex");
    EXPECT_EQ(setting->value(), "duplex");
    EXPECT_EQ(changes.m_count, 1);
    setting->setValue("duplex");
    EXPECT_EQ(changes.m_count, 1);
    auto *combo = static_cast<QComboBox *>(setting->widget());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Duplex"));
    EXPECT_EQ(setting->id(), "mux");
    EXPECT_EQ(setting->label(), "Multiplexing");
}

TEST(CustomSettingEnum, ALabelIsNoIdAndAnUnknownIdFailsInCode)
{
    auto setting = multiplexing();
    setting->setValue("Duplex");
    // "Duplex" is a label and the id is "duplex", so nothing matches: value() is empty and the
    // combo box has no selection.
    EXPECT_EQ(setting->value(), "");
    EXPECT_EQ(static_cast<QComboBox *>(setting->widget())->currentIndex(), -1);
    try {
        setting->code();
        FAIL() << "code of no choice";
    } catch (const util::IllegalStateException &e) {
        EXPECT_STREQ(e.what(), "IllegalStateException: Did not find an enum value with id Duplex in enum mux");
    }
    static_cast<QComboBox *>(setting->widget())->setCurrentIndex(0);
    EXPECT_EQ(setting->code(), CHardCode::EMPTY);
}

TEST(CustomSettingEnum, TheTextThatMatchedNoChoiceIsNamedUntilAChoiceIsMade)
{
    auto setting = multiplexing();
    setting->setValue("octuplex");
    EXPECT_EQ(catalogue_fixture::errorText([&setting] { setting->valueById(); }),
              "IllegalStateException: Did not find an enum value with id octuplex in enum mux");
    // Without its editor the setting still knows the text.
    delete setting->widget();
    EXPECT_EQ(catalogue_fixture::errorText([&setting] { setting->code(); }),
              "IllegalStateException: Did not find an enum value with id octuplex in enum mux");
    setting->setValue("duplex");
    EXPECT_EQ(setting->valueById(), setting->m_values[1]);
    // A choice made in a new editor ends the state as well.
    setting->setValue("octuplex");
    static_cast<QComboBox *>(setting->widget())->setCurrentIndex(0);
    EXPECT_EQ(setting->valueById(), setting->m_values[0]);
    static_cast<QComboBox *>(setting->widget())->setCurrentIndex(-1);
    // Clearing the selection in the widget does not bring "octuplex" back: the id in the message
    // is empty, hence the two spaces.
    EXPECT_EQ(catalogue_fixture::errorText([&setting] { setting->valueById(); }),
              "IllegalStateException: Did not find an enum value with id  in enum mux");
}

TEST(CustomSettingEnum, WithoutChoicesTheLookupFailsOnTheEmptyId)
{
    settings_support::part();
    CustomSettingEnum setting("mux", "Multiplexing");
    setting.createComboBox();
    EXPECT_EQ(catalogue_fixture::errorText([&setting] { setting.code(); }),
              "IllegalStateException: Did not find an enum value with id  in enum mux");
}

TEST(CustomSettingEnum, DuplicateIdsFindTheFirstChoice)
{
    settings_support::part();
    CustomSettingEnum setting("bias", "Bias");
    setting.m_values.push_back(new EnumValue("0", "Low"));
    setting.m_values.push_back(new EnumValue("0", "Also low"));
    setting.createComboBox();
    // Both choices have the id "0". Selecting index 1 gives value() "0", and the search by id
    // stops at index 0, so the second choice is not the one returned.
    static_cast<QComboBox *>(setting.widget())->setCurrentIndex(1);
    EXPECT_EQ(setting.value(), "0");
    EXPECT_EQ(setting.valueById(), setting.m_values[0]);
}

TEST(CustomSettingEnum, ChoiceCodeSurvivesCollection)
{
    auto setting = multiplexing();
    setting->m_values[1]->m_code = new CHardCode("LCD_Init(&duplex);");
    // At this point m_code holds the one lasting reference to the new CHardCode; the print below
    // shows that a forced collection has not reclaimed it.
    GC_gcollect();
    setting->setValue("duplex");
    EXPECT_EQ(settings_support::printed(setting->code(), 1), "  LCD_Init(&duplex);\n");
}

TEST(CustomSettingEnum, NonAsciiLabelsShowInTheEditor)
{
    settings_support::part();
    CustomSettingEnum setting("unit", "Unit");
    setting.m_values.push_back(new EnumValue("us", "\xB5s"));
    setting.createComboBox();
    EXPECT_EQ(static_cast<QComboBox *>(setting.widget())->itemText(0), QString(QChar(0xB5)) + QLatin1Char('s'));
}

TEST(CustomSettingEnum, OutlivesItsEditor)
{
    auto setting = multiplexing();
    setting->setValue("duplex");
    delete setting->widget();
    EXPECT_EQ(setting->value(), "duplex");
    ChangeCounter changes(setting.get());
    setting->setValue("static");
    EXPECT_EQ(setting->value(), "static");
    EXPECT_EQ(changes.m_count, 1);
    auto *combo = static_cast<QComboBox *>(setting->widget());
    std::unique_ptr<QWidget> owner(combo);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    EXPECT_EQ(setting->value(), "duplex");
    // One change came from setValue() without a widget and one from the new combo box; creating
    // that box announced nothing.
    EXPECT_EQ(changes.m_count, 2);
}

TEST(CustomSettingCheckBox, OnlyOneChecksAndCodeFollowsTheState)
{
    settings_support::part();
    CustomSettingCheckBox setting("seg0", "Segments 0-3");
    ChangeCounter changes(&setting);
    EXPECT_EQ(setting.value(), "0");
    EXPECT_EQ(setting.code(), CHardCode::EMPTY);
    setting.setValue("1");
    EXPECT_EQ(setting.value(), "1");
    EXPECT_TRUE(setting.isChecked());
    EXPECT_EQ(changes.m_count, 1);
    setting.setValue("1");
    EXPECT_EQ(changes.m_count, 1);
    // "yes" is not refused but read as unchecked, so the box goes from "1" to "0".
    setting.setValue("yes");
    EXPECT_EQ(setting.value(), "0");

    auto *on = new CHardCode("on();");
    auto *off = new CHardCode("off();");
    setting.m_checkedCode = on;
    setting.m_uncheckedCode = off;
    GC_gcollect();
    // The box is still unchecked after "yes", so the unchecked code is due; the click then
    // switches to the other.
    EXPECT_EQ(setting.code(), off);
    static_cast<QCheckBox *>(setting.widget())->click();
    EXPECT_EQ(setting.value(), "1");
    EXPECT_EQ(settings_support::printed(setting.code(), 0), "on();\n");
}

struct NumberCase
{
    double minimum;
    double maximum;
    // When false, minimum and maximum are ignored and the setting keeps its initial range.
    bool setRange;
    const char *text;
    const char *expected;
};

// GoogleTest finds this function by its argument type and uses it to name the case in failure
// messages.
void PrintTo(const NumberCase &c, std::ostream *out) { *out << c.text << " -> " << c.expected; }

class CustomSettingDoubleText : public testing::TestWithParam<NumberCase>
{};

TEST_P(CustomSettingDoubleText, StoresTheClampedRoundedNumberAsShortestText)
{
    settings_support::part();
    const NumberCase &c = GetParam();
    CustomSettingDouble setting("freq", "Frequency", " Hz");
    if (c.setRange)
        setting.setRange(c.minimum, c.maximum);
    setting.setValue(std::string(c.text));
    EXPECT_EQ(setting.value(), c.expected);
    // The text must read back as exactly the same double, which is why 0.1 comes out with 17
    // significant digits.
    EXPECT_EQ(boost::lexical_cast<double>(setting.value()), setting.doubleValue());
}

// Three steps show in the numbers: 0.5 is below the minimum and becomes 1, 0.126 is rounded to two
// decimals as 0.13, and 0.1 is written as 0.10000000000000001. In the last case no range is set,
// so 150 stops at the spin box's default maximum of 99.99, printed as 99.989999999999995.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CustomSettingDoubleText,
    testing::Values(NumberCase{1, 50000000, true, "32768", "32768"},
                    NumberCase{1, 50000000, true, "50000000", "50000000"}, NumberCase{1, 50000000, true, "0.5", "1"},
                    NumberCase{0, 100, true, "0.126", "0.13"}, NumberCase{0, 100, true, "12.5", "12.5"},
                    NumberCase{0, 100, true, "0.1", "0.10000000000000001"},
                    NumberCase{0, 100, true, "3.3", "3.2999999999999998"}, NumberCase{0, 100, true, "2e1", "20"},
                    NumberCase{0, 0, false, "150", "99.989999999999995"}));

TEST(CustomSettingDouble, RefusesTextThatIsNotOneWholeNumber)
{
    settings_support::part();
    CustomSettingDouble setting("res", "Resistance", " Ohm");
    setting.setRange(0, 1000);
    setting.setValue(12.0);
    // boost::lexical_cast accepts "nan" and "-NaN" as doubles, so the setting has to refuse them
    // itself. The 12 set before shows that a failed call leaves the number unchanged.
    for (const char *text : {" 5", "5 ", "5 Ohm", "abc", "", "nan", "-NaN"}) {
        EXPECT_THROW(setting.setValue(std::string(text)), boost::bad_lexical_cast) << text;
        EXPECT_EQ(setting.value(), "12");
    }
}

TEST(CustomSettingDouble, SuffixKeepsNonAsciiAndChangesAreAnnounced)
{
    settings_support::part();
    // Split after the escape because F is a hex digit and would be taken into it.
    CustomSettingDouble setting("c", "Load",
                                " \xB5"
                                "F");
    ChangeCounter changes(&setting);
    auto *spin = static_cast<QDoubleSpinBox *>(setting.widget());
    EXPECT_EQ(spin->suffix(), QStringLiteral(" ") + QChar(0xB5) + QStringLiteral("F"));
    EXPECT_EQ(spin->decimals(), 2);
    spin->setValue(4.5);
    EXPECT_EQ(changes.m_count, 1);
    EXPECT_EQ(setting.value(), "4.5");
    EXPECT_EQ(setting.code(), CHardCode::EMPTY);
}

TEST(CustomSettingDouble, OutlivesItsEditor)
{
    settings_support::part();
    CustomSettingDouble setting("c", "Load", " pF");
    setting.setRange(0, 50);
    setting.setValue(std::string("12.5"));
    delete setting.widget();
    EXPECT_EQ(setting.value(), "12.5");
    setting.setValue(std::string("70"));
    // The range holds without a widget too: 70 is cut to 50 here, and the widget made next starts
    // with that value and the suffix.
    EXPECT_EQ(setting.value(), "50");
    std::unique_ptr<QWidget> editor(setting.widget());
    EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(editor.get())->value(), 50.0);
    EXPECT_EQ(static_cast<QDoubleSpinBox *>(editor.get())->suffix(), QStringLiteral(" pF"));
}

} // namespace
