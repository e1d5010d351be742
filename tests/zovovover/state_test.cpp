/*
 * Exercises State, a model item that holds the clocks and peripherals of one energy mode and works
 * out frequency, current and duration from them. Most tests build one with newState, switch
 * components found through byName, and read the result that filled gets from fillPeriod. Others
 * follow the signals sent by setters and components, the rebuild on a mode change, cloning, and
 * the XML session element written and read back. A mode the family lacks, or a bad attribute,
 * makes the constructor throw the int -1.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <cmath>
#include <limits>
#include <memory>

#include "messagecapture.h"
#include "zovovover/model/period.h"
#include "zovovover/model/state.h"

namespace {

// Currents of the definitions, as read (the small prefixes are single-precision factors).
const double micro = static_cast<double>(1e-6f);
// The widened factor differs from 1e-9 by about 3 parts in 10^8. For 590 nA that is some 1.7e-14
// A, more than the 1e-15 tolerance used below, so expected values need this same factor.
const double nano = static_cast<double>(1e-9f);

// The tests rely on these starting values: description "State 1", duration 1.0, and an external
// current of 0.001 that is stored but not in use. An exception from the constructor passes through
// to the caller.
std::unique_ptr<State> newState(const char *mode, const char *family = "Pellow")
{
    return std::make_unique<State>(QString::fromLatin1(mode), QString::fromLatin1(family), QStringLiteral("State 1"),
                                   1.0, false, 0.001);
}

// Gives null when no component has the name. Callers use the result directly, so the name must
// exist in the state's current mode.
Component *byName(const QList<Component *> &components, const char *name)
{
    for (Component *component : components) {
        if (component->text(QStringLiteral("name")) == QLatin1String(name))
            return component;
    }
    return nullptr;
}

// Keeps the list order, so comparing the result checks the order of the components as well as
// their presence.
QStringList names(const QList<Component *> &components)
{
    QStringList result;
    for (const Component *component : components)
        result.append(component->text(QStringLiteral("name")));
    return result;
}

Period filled(State &state)
{
    Period period;
    state.fillPeriod(period);
    return period;
}

QDomElement stateElement(QDomDocument &document, const QString &attributes, const QString &children = QString())
{
    // The two-argument arg() replaces both markers in one pass, so a percent sign inside the
    // attributes is not taken for a marker. The document belongs to the caller and stays alive
    // while the element is used.
    EXPECT_TRUE(document.setContent(QStringLiteral("<State %1>%2</State>").arg(attributes, children)));
    return document.documentElement();
}

TEST(State, NewStateRunsTheRcOscillatorOnly)
{
    const auto state = newState("EM0");
    EXPECT_EQ(names(state->clocks()), (QStringList{"LFRCO", "LFXO", "HFRCO", "HFXO"}));
    EXPECT_EQ(state->peripherals().size(), 23); // WDG has no Pellow definition
    for (const Component *clock : state->clocks())
        EXPECT_EQ(clock->isEnabled(), clock->text(QStringLiteral("name")) == QLatin1String("HFRCO"));
    for (const Component *peripheral : state->peripherals())
        EXPECT_FALSE(peripheral->isEnabled());
    // State is also a QStandardItem, which has an isEnabled of its own; the qualifier selects the
    // one from Component.
    EXPECT_TRUE(state->Component::isEnabled());

    const Period period = filled(*state);
    EXPECT_EQ(period.frequency, 14e6);
    EXPECT_EQ(period.duration, 1.0);
    // Two fixed currents, each with a part per hertz at 14 MHz: 21.56 + 2470.16 + 18 + 56 µA =
    // 2565.72 µA.
    const double expected = 21.56 * micro + 176.44e-12 * 14e6 + 18.0 * micro + 4.0e-12 * 14e6;
    EXPECT_NEAR(period.current, expected, 1e-15);
    EXPECT_NEAR(period.current, 0.00256572, 1e-8);
    // The item role gives the same current as fillPeriod, so a view can read it through the model.
    EXPECT_NEAR(state->data(State::currentRole).toDouble(), expected, 1e-15);
}

TEST(State, PeripheralAddsItsClockDependentCurrent)
{
    const auto state = newState("EM0");
    const double before = filled(*state).current;
    byName(state->peripherals(), "TIMER0")->setEnabled(true);
    // The difference leaves only the peripheral's share: 8.75e-12 × 14e6 = 122.5 µA. It scales
    // with the running clock.
    EXPECT_NEAR(filled(*state).current - before, 8.75e-12 * 14e6, 1e-15);
}

TEST(State, ClockFrequency)
{
    const auto em2 = newState("EM2");
    EXPECT_EQ(names(em2->clocks()), (QStringList{"LFRCO", "LFXO"}));
    byName(em2->clocks(), "LFXO")->setEnabled(true);
    EXPECT_EQ(filled(*em2).frequency, 32768.0);

    const auto em0 = newState("EM0");
    byName(em0->clocks(), "HFRCO")->setEnabled(false);
    // With no high-frequency clock on, the frequency falls to 32768 Hz and not to zero.
    EXPECT_EQ(filled(*em0).frequency, 32768.0);
    byName(em0->clocks(), "HFXO")->setEnabled(true);
    EXPECT_EQ(filled(*em0).frequency, 32e6);
    byName(em0->clocks(), "HFRCO")->setEnabled(true);
    // With both high-frequency clocks on, HFRCO decides: the result is 14 MHz, not the higher 32
    // MHz.
    EXPECT_EQ(filled(*em0).frequency, 14e6);
}

TEST(State, ExternalCurrentCountsOnlyWhenUsed)
{
    // The 5 mA is stored from the start but stays out of the sum until the flag is set; then it is
    // added in full to the 590 nA.
    State state(QStringLiteral("EM3"), QStringLiteral("Pellow"), QStringLiteral("s"), 2.0, false, 0.005);
    const double without = filled(state).current;
    EXPECT_NEAR(without, 590 * nano, 1e-15);
    state.setUseExternalCurrent(true);
    EXPECT_NEAR(filled(state).current, without + 0.005, 1e-15);
}

TEST(State, SignalsOfTheSetters)
{
    const auto state = newState("EM0");
    QSignalSpy changes(state.get(), &State::valueChanged);
    state->setDuration(1.0);
    EXPECT_EQ(changes.count(), 0);
    state->setDuration(2.0);
    EXPECT_EQ(changes.count(), 1);
    // NaN never compares equal to itself, so the second identical call signals again and the count
    // goes from 1 to 3.
    state->setDuration(std::nan(""));
    state->setDuration(std::nan(""));
    EXPECT_EQ(changes.count(), 3);
    // Same as the value given to the constructor, hence no signal.
    state->setExternalCurrent(0.001);
    EXPECT_EQ(changes.count(), 3);
    state->setExternalCurrent(0.002);
    // The flag is false already, so these two calls add one signal between them, for the new
    // current. It is sent even though that current is not in use.
    state->setUseExternalCurrent(false);
    EXPECT_EQ(changes.count(), 4);
    state->setUseExternalCurrent(true);
    EXPECT_EQ(changes.count(), 5);
    state->setDescription(QStringLiteral("State 1"));
    EXPECT_EQ(changes.count(), 5);
    state->setDescription(QStringLiteral("Measure"));
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(state->data(Qt::DisplayRole).toString(), QStringLiteral("Measure"));

    // Editing in the list changes the text silently.
    state->setData(QStringLiteral("Edited"), Qt::EditRole);
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(state->description(), QStringLiteral("Edited"));
    // A write to the display role is dropped, although reading that role gives the description;
    // text changes go through the edit role. Other roles, such as the tooltip, are stored as
    // given.
    state->setData(QStringLiteral("ignored"), Qt::DisplayRole);
    EXPECT_EQ(state->description(), QStringLiteral("Edited"));
    state->setData(QStringLiteral("tip"), Qt::ToolTipRole);
    EXPECT_EQ(state->data(Qt::ToolTipRole).toString(), QStringLiteral("tip"));
}

TEST(State, ComponentsReportThroughTheState)
{
    const auto state = newState("EM0");
    QSignalSpy changes(state.get(), &State::valueChanged);
    // A clock reports through both signals, a peripheral through valueChanged alone.
    QSignalSpy clocks(state.get(), &State::clockChanged);
    byName(state->clocks(), "LFXO")->setEnabled(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(clocks.count(), 1);
    byName(state->peripherals(), "RTC")->setEnabled(true);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(clocks.count(), 1);
}

TEST(State, ChangingTheEnergyModeRebuildsTheComponents)
{
    const auto state = newState("EM0");
    // One list filled from both signals records their relative order, which two separate spies
    // could not show.
    QStringList order;
    QObject::connect(state.get(), &State::valueChanged, [&] { order.append("value"); });
    QObject::connect(state.get(), &State::energyModeChanged, [&] { order.append("mode"); });
    state->setEnergyMode(QStringLiteral("EM1"));
    EXPECT_EQ(order, (QStringList{"value", "mode"}));
    EXPECT_EQ(state->energyMode(), QStringLiteral("EM1"));
    // The clocks of the new mode start switched off; the HFRCO that was running in EM0 is not
    // carried over.
    for (const Component *clock : state->clocks())
        EXPECT_FALSE(clock->isEnabled());
    // No clock is on, so the part per hertz uses 32768 Hz: 39.19 + 1.37 µA, about 40.56 µA.
    EXPECT_NEAR(filled(*state).current, 39.19 * micro + 41.81e-12 * 32768.0, 1e-15);

    // Setting the current mode again sends nothing, so the list stays at two entries.
    state->setEnergyMode(QStringLiteral("EM1"));
    EXPECT_EQ(order.size(), 2);

    // A name the family lacks changes the name only.
    const int clockCount = state->clocks().size();
    // Unlike the constructor, the setter does not throw for an unknown mode. Both signals are
    // still sent, and the old components stay in place under the new name.
    state->setEnergyMode(QStringLiteral("EM9"));
    EXPECT_EQ(order.size(), 4);
    EXPECT_EQ(state->energyMode(), QStringLiteral("EM9"));
    EXPECT_EQ(state->clocks().size(), clockCount);
}

TEST(State, CloneIsAnIndependentCopy)
{
    auto state = newState("EM0");
    byName(state->peripherals(), "ADC")->setEnabled(true);
    state->setUseExternalCurrent(true);
    // clone() returns a raw pointer that the caller owns, so it is wrapped at once.
    std::unique_ptr<State> copy(state->clone());
    EXPECT_EQ(filled(*copy).current, filled(*state).current);
    EXPECT_EQ(copy->description(), state->description());
    EXPECT_FALSE(copy->data(Qt::DecorationRole).isValid());
    EXPECT_EQ(names(copy->clocks()), names(state->clocks()));

    // Taken before the original is changed in its clocks, duration and mode; any component shared
    // between the two would show up as a different current in the copy.
    const double copied = filled(*copy).current;
    byName(state->clocks(), "HFXO")->setEnabled(true);
    state->setDuration(5.0);
    state->setEnergyMode(QStringLiteral("EM2"));
    EXPECT_EQ(filled(*copy).current, copied);
    EXPECT_EQ(copy->duration(), 1.0);
    EXPECT_EQ(copy->energyMode(), QStringLiteral("EM0"));
}

TEST(State, UnknownEnergyModeIsRefused)
{
    MessageCapture capture;
    EXPECT_THROW(newState("EM9"), int);
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("No state ")));
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("\"EM9\"")));
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("\"Pellow\"")));
    // EXPECT_THROW checks only the type, so a catch block is needed to see the code itself.
    try {
        newState("EM0", "Brannock");
        FAIL();
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
}

// The message of an unknown energy mode quotes the names escaped and cut. Within a batch only the first
// few failing states write it, and the end of the batch writes the count of the others; outside one,
// each failing state writes its own.
TEST(State, UnknownEnergyModesAreToldAFewThenCounted)
{
    MessageCapture capture;
    {
        // The inner block sets the life of the batch: its end writes the count. Five states fail
        // and two are told, which leaves "3 more".
        State::FailureBatch batch(2);
        for (const QString &mode : {QString(1200, QLatin1Char('E')), QStringLiteral("E\nM"), QStringLiteral("EM7"),
                                    QStringLiteral("EM8"), QStringLiteral("EM9")})
            EXPECT_THROW(State(mode, QStringLiteral("Pellow"), QStringLiteral("x"), 1.0, false, 0.001), int);
        EXPECT_EQ(capture.count(QtCriticalMsg), 2);
    }
    EXPECT_THROW(newState("EM6"), int);
    QStringList texts;
    for (const auto &message : capture.m_messages)
        texts << message.second;
    // The name of 1200 characters is cut to its first 200 with the full length after it, and the
    // line break appears as a backslash and n, so each message stays on one line. The EM6 failure
    // comes after the batch and is written in full.
    EXPECT_EQ(texts, (QStringList{"No state  \"" + QString(200, QLatin1Char('E')) +
                                      "... (1,200 characters)\"  found for  \"Pellow\"",
                                  "No state  \"E\\nM\"  found for  \"Pellow\"",
                                  "No energy mode found for 3 more states",
                                  "No state  \"EM6\"  found for  \"Pellow\""}));
}

TEST(State, WritesItsSessionElement)
{
    const auto state = newState("EM0");
    // Needs 16 significant digits; the six digits of a default number format would turn it into
    // 900.
    state->setDuration(899.9999999999998);
    QDomDocument document;
    const QDomElement element = state->toXml(document);
    EXPECT_EQ(element.tagName(), QStringLiteral("State"));
    EXPECT_EQ(element.attribute(QStringLiteral("description")), QStringLiteral("State 1"));
    EXPECT_EQ(element.attribute(QStringLiteral("energyMode")), QStringLiteral("EM0"));
    EXPECT_EQ(element.attribute(QStringLiteral("stateDuration")), QStringLiteral("899.9999999999998"));
    EXPECT_EQ(element.attribute(QStringLiteral("useExternalCurrent")), QStringLiteral("0"));
    // The current is left out while it is not in use, so its value is not kept in the session.
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("externalCurrent")));
    const QDomNodeList children = element.childNodes();
    // Only enabled components are written, and a new EM0 state has just HFRCO on. ASSERT stops the
    // test here, since the next line reads the first child.
    ASSERT_EQ(children.count(), 1);
    EXPECT_EQ(children.at(0).toElement().attribute(QStringLiteral("name")), QStringLiteral("HFRCO"));

    state->setUseExternalCurrent(true);
    state->setExternalCurrent(0.005000000237487258);
    const QDomElement withCurrent = state->toXml(document);
    EXPECT_EQ(withCurrent.attribute(QStringLiteral("externalCurrent")), QStringLiteral("0.005000000237487258"));
    EXPECT_EQ(withCurrent.attribute(QStringLiteral("useExternalCurrent")), QStringLiteral("1"));
}

TEST(State, ReadsItsSessionElement)
{
    QDomDocument document;
    // Covers several rules at once. HFRCO is not listed and so must end up off, although a new EM0
    // state has it on. WDG, which this family does not define, and the element that is not a
    // Component are passed over without an error. The external current is read even though the
    // flag is 0.
    const QDomElement element = stateElement(
        document,
        QStringLiteral("energyMode=\"EM0\" useExternalCurrent=\"0\" stateDuration=\"25.00000000000001\" "
                       "description=\"Measurement\" externalCurrent=\"0.25\""),
        QStringLiteral("<Component name=\"LFXO\"><Configuration enabled=\"true\"/></Component>"
                       "<Component name=\"HFXO\"><Configuration enabled=\"true\" Frequency=\"32MHz\"/></Component>"
                       "<Component name=\"ADC\"><Configuration enabled=\"true\"/></Component>"
                       "<Component name=\"WDG\"><Configuration enabled=\"true\"/></Component>"
                       "<Other name=\"RTC\"/>"));
    State state(element, QStringLiteral("Pellow"));
    EXPECT_EQ(state.description(), QStringLiteral("Measurement"));
    EXPECT_EQ(state.duration(), 25.00000000000001);
    EXPECT_FALSE(state.useExternalCurrent());
    EXPECT_EQ(state.externalCurrent(), 0.25);
    QStringList enabled;
    for (const Component *c : state.clocks() + state.peripherals()) {
        if (c->isEnabled())
            enabled.append(c->text(QStringLiteral("name")));
    }
    // Sorted because the components come in definition order, clocks before peripherals.
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList{"ADC", "HFXO", "LFXO"}));
    EXPECT_EQ(filled(state).frequency, 32e6);
}

struct BadAttributes
{
    const char *attributes;
};

void PrintTo(const BadAttributes &c, std::ostream *os) { *os << c.attributes; }

class StateElementRefused : public ::testing::TestWithParam<BadAttributes>
{};

TEST_P(StateElementRefused, ThrowsMinusOne)
{
    QDomDocument document;
    const QDomElement element = stateElement(document, QString::fromLatin1(GetParam().attributes));
    MessageCapture capture;
    try {
        State state(element, QStringLiteral("Pellow"));
        FAIL() << "accepted";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
}

// Attributes hold plain numbers, so "1 mA" is refused although SIValue could read it. The nan and
// inf rows matter because Qt's number parsing accepts those words; the values must be rejected
// separately. Each row sets one attribute only, so nothing else can be the cause.
INSTANTIATE_TEST_SUITE_P(Attributes, StateElementRefused,
                         ::testing::Values(BadAttributes{"stateDuration=\"abc\""},
                                           BadAttributes{"externalCurrent=\"1 mA\""},
                                           BadAttributes{"energyMode=\"EM7\""}, BadAttributes{"stateDuration=\"nan\""},
                                           BadAttributes{"stateDuration=\"inf\""},
                                           BadAttributes{"externalCurrent=\"-inf\""}));

TEST(State, DefaultsOfASessionElement)
{
    QDomDocument document;
    // The flag is written as 0 or 1, and the word "true" does not switch it on, unlike the enabled
    // attribute of a component's configuration.
    State state(stateElement(document, QStringLiteral("useExternalCurrent=\"true\"")), QStringLiteral("Cardle"));
    EXPECT_EQ(state.energyMode(), QStringLiteral("EM0"));
    EXPECT_TRUE(state.description().isEmpty());
    EXPECT_FALSE(state.useExternalCurrent());
    EXPECT_EQ(state.externalCurrent(), 0.001);
    EXPECT_EQ(state.duration(), 1.0);
    // No Component children means no clock is on; the HFRCO default of a new EM0 state does not
    // apply to a session element.
    for (const Component *c : state.clocks())
        EXPECT_FALSE(c->isEnabled());
}

TEST(State, SavedWithoutExternalCurrentReadsBackTheDefault)
{
    State state(QStringLiteral("EM1"), QStringLiteral("Pellow"), QStringLiteral("x"), 3.0, false, 0.02);
    QDomDocument document;
    const QDomElement element = state.toXml(document);
    State back(element, QStringLiteral("Pellow"));
    // The 0.02 was never written because it was not in use, so reading falls back to 0.001. The
    // currents still match, as neither state adds its external current.
    EXPECT_EQ(back.externalCurrent(), 0.001);
    EXPECT_EQ(back.duration(), 3.0);
    EXPECT_EQ(filled(back).current, filled(state).current);
}

TEST(State, LivesInAnItemModel)
{
    QStandardItemModel model;
    // appendRow hands the item to the model, which deletes it; release() gives up ownership first
    // so that it is not deleted twice.
    auto *state = newState("EM2").release();
    model.appendRow(state);
    EXPECT_EQ(model.index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("State 1"));
    EXPECT_GT(model.index(0, 0).data(State::currentRole).toDouble(), 0.0);
}

} // namespace
