/*
 * Checks components built from the loaded definitions: the current they add to a period, their
 * settings and change signals, their session XML, and copying or resetting them. A test gets its
 * component from make, which looks the definition up by family and name, so the definitions
 * environment must be set up before a test runs. Session input comes through parseElement and goes
 * to loadConfiguration. The expected currents follow one rule: base current plus frequency
 * coefficient times the period's frequency.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QSignalSpy>
#include <memory>

#include "application.h"
#include "definitionsenvironment.h"
#include "messagecapture.h"
#include "zovovover/model/component.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/period.h"

namespace {

// Application first, then the definitions: both for every test of this program.
::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

// The caller owns the component. Both names must match a definition; when the lookup gives null,
// the recorded failure shows the pair that was asked for.
std::unique_ptr<Component> make(const char *family, const char *name)
{
    XmlElement *definition = DefinitionManager::component(QString::fromLatin1(family), QString::fromLatin1(name));
    EXPECT_NE(definition, nullptr) << family << " " << name;
    return std::make_unique<Component>(definition);
}

// Each call replaces the content of the caller's document, so one document can serve several loads
// in turn.
QDomElement parseElement(QDomDocument &document, const QString &xml)
{
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

TEST(Component, FrequencyOnlyPeripheral)
{
    const auto timer = make("Pellow", "TIMER0");
    EXPECT_EQ(timer->baseCurrentValue(), 0.0);
    EXPECT_DOUBLE_EQ(timer->frequencyCoefficientValue(), 8.75e-12);
    EXPECT_FALSE(timer->hasConfiguration());
    EXPECT_FALSE(timer->isEnabled());
    EXPECT_FALSE(timer->configurationValue(QStringLiteral("enabled")).isValid());
    EXPECT_EQ(timer->text(QStringLiteral("name")), QStringLiteral("TIMER0"));
    EXPECT_TRUE(timer->text(QStringLiteral("unknown")).isEmpty());

    // A new period has no frequency, so the purely clock-dependent timer adds nothing at first. At
    // 1 MHz it adds 8.75e-12 * 1e6 = 8.75e-6 A to a current that is still zero.
    Period period;
    timer->fillPeriod(period);
    EXPECT_EQ(period.current, 0.0);
    period.frequency = 1e6;
    timer->fillPeriod(period);
    EXPECT_DOUBLE_EQ(period.current, 8.75e-6);
}

TEST(Component, AddsBaseAndClockDependentCurrent)
{
    const auto hfrco = make("Pellow", "HFRCO");
    Period period;
    // The period already carries 1 mA, which shows that fillPeriod adds to the current instead of
    // replacing it.
    period.current = 0.001;
    period.frequency = 14e6;
    period.duration = 2.0;
    period.voltage = 3.0;
    hfrco->fillPeriod(period);
    // The base current is 18 uA and the clock share is 4.0e-12 * 14e6 = 56 uA, giving 1.074 mA in
    // total.
    EXPECT_NEAR(period.current, 0.001 + 18e-6 + 56e-6, 1e-12);
    EXPECT_EQ(period.duration, 2.0);
    EXPECT_EQ(period.voltage, 3.0);
    EXPECT_EQ(period.frequency, 14e6);

    const auto rtc = make("Pellow", "RTC");
    Period slow;
    slow.frequency = 32e6;
    rtc->fillPeriod(slow);
    // Even at 32 MHz the result stays at the 100 nA base current, within the tolerance.
    EXPECT_NEAR(slow.current, 100e-9, 1e-14);
}

TEST(Component, SettingsPanelNeedsAnInstalledBuilder)
{
    // This program installs no panel builder, as a program that forgets the installation.
    const auto hfrco = make("Pellow", "HFRCO");
    MessageCapture capture;
    EXPECT_EQ(hfrco->configurationWidget(nullptr), nullptr);
    EXPECT_EQ(capture.count(QtCriticalMsg), 1);
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("No settings panel builder installed")));
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("installComponentPanels()")));
    // The failed panel request leaves the settings alone: the definition's default is still
    // readable.
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("14MHz"));
}

TEST(Component, EnablingEmitsAndReadsTexts)
{
    const auto lcd = make("Cardle", "LCD");
    QSignalSpy changes(lcd.get(), &Component::valueChanged);
    lcd->setEnabled(true);
    EXPECT_TRUE(lcd->isEnabled());
    EXPECT_EQ(changes.count(), 1);
    lcd->setEnabled(false);
    EXPECT_FALSE(lcd->isEnabled());
    EXPECT_EQ(changes.count(), 2);
}

TEST(Component, WritesItsSessionElement)
{
    const auto rtc = make("Pellow", "RTC");
    QDomDocument document;
    // Without stored settings the element carries just the name. Enabling is itself stored as a
    // setting, so the Configuration child appears after setEnabled.
    QDomElement plain = rtc->toXml(document);
    EXPECT_EQ(plain.tagName(), QStringLiteral("Component"));
    EXPECT_EQ(plain.attribute(QStringLiteral("name")), QStringLiteral("RTC"));
    EXPECT_FALSE(plain.hasChildNodes());

    rtc->setEnabled(true);
    QDomElement element = rtc->toXml(document);
    const QDomElement settings = element.firstChildElement(QStringLiteral("Configuration"));
    ASSERT_FALSE(settings.isNull());
    EXPECT_EQ(settings.attributes().count(), 1);
    EXPECT_EQ(settings.attribute(QStringLiteral("enabled")), QStringLiteral("true"));
}

TEST(Component, LoadsOnlySettingsItHolds)
{
    const auto hfrco = make("Pellow", "HFRCO");
    QDomDocument document;
    // The element has no "enabled" attribute, and loading it switches the component on. Voltage is
    // not a setting of this component and is dropped rather than added.
    hfrco->loadConfiguration(parseElement(
        document,
        QStringLiteral("<Component name=\"HFRCO\"><Configuration Frequency=\"7MHz\" Voltage=\"3V\"/></Component>")));
    EXPECT_TRUE(hfrco->isEnabled());
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("7MHz"));
    EXPECT_FALSE(hfrco->configurationValue(QStringLiteral("Voltage")).isValid());

    // The value NONE stands for no choice, so the 7MHz from the previous load survives.
    hfrco->loadConfiguration(parseElement(
        document, QStringLiteral("<Component name=\"HFRCO\"><Configuration Frequency=\"NONE\"/></Component>")));
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("7MHz"));

    const auto lfxo = make("Pellow", "LFXO");
    QSignalSpy changes(lfxo.get(), &Component::valueChanged);
    // A bare element without a Configuration child is enough to enable the component, and it is
    // reported once.
    lfxo->loadConfiguration(parseElement(document, QStringLiteral("<Component name=\"LFXO\"/>")));
    EXPECT_TRUE(lfxo->isEnabled());
    EXPECT_EQ(changes.count(), 1);

    // An explicit "enabled" attribute overrides the enabling by load, and the upper-case spelling
    // is accepted.
    lfxo->loadConfiguration(parseElement(
        document, QStringLiteral("<Component name=\"LFXO\"><Configuration enabled=\"FALSE\"/></Component>")));
    EXPECT_FALSE(lfxo->isEnabled());
}

TEST(Component, CloneIsIndependent)
{
    const auto hfxo = make("Cardle", "HFXO");
    std::unique_ptr<Component> copy(hfxo->clone());
    EXPECT_EQ(copy->text(QStringLiteral("name")), QStringLiteral("HFXO"));
    EXPECT_EQ(copy->baseCurrentValue(), hfxo->baseCurrentValue());
    EXPECT_EQ(copy->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("32MHz"));
    EXPECT_TRUE(copy->hasConfiguration());
    // The copy has no parent, so the unique_ptr is its sole owner.
    EXPECT_EQ(copy->parent(), nullptr);
    copy->setEnabled(true);
    EXPECT_FALSE(hfxo->isEnabled());
}

TEST(Component, SetUpAgainDropsStoredSettings)
{
    auto hfrco = make("Pellow", "HFRCO");
    hfrco->setEnabled(true);
    // Setting up from the same definition clears the stored enabling, where loading a session
    // element would have kept settings it did not mention.
    hfrco->setUp(DefinitionManager::component(QStringLiteral("Pellow"), QStringLiteral("HFRCO")));
    EXPECT_FALSE(hfrco->isEnabled());
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("14MHz"));
}

} // namespace
