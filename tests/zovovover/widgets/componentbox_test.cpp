/*
 * Checks a component's box in the state editor against the state behind it: what is greyed, which
 * current is shown, and what ticking or choosing a frequency changes. Most tests put a
 * ComponentBox directly on a component of a fresh "EM0" state, while the last one runs the whole
 * editor to see one box's choice reach another. The state is declared before the box on it, so the
 * box is destroyed first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDomDocument>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "editorfixtures.h"
#include "pictures.h"

namespace {

TEST(ComponentBox, DisabledComponentIsGreyed)
{
    auto state = newState(QStringLiteral("EM0"));
    Component *hfxo = componentNamed(*state, QStringLiteral("HFXO"));
    ASSERT_FALSE(hfxo->isEnabled());
    ComponentBox box(hfxo, state.get());
    EXPECT_FALSE(box.checkBox()->isChecked());
    EXPECT_FALSE(box.findChild<QLabel *>()->isEnabled());
    auto *button = box.findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    // The box is never shown, so isVisible() would be false here; isVisibleTo() asks whether the
    // button would appear if the box did.
    EXPECT_TRUE(button->isVisibleTo(&box));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(box.objectName(), QStringLiteral("component_box"));

    // Ticking the box has to reach the component itself as well as the label and the button.
    box.checkBox()->setChecked(true);
    EXPECT_TRUE(hfxo->isEnabled());
    EXPECT_TRUE(box.findChild<QLabel *>()->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}

TEST(ComponentBox, ComponentWithoutSettingsHasNoButton)
{
    auto state = newState(QStringLiteral("EM0"));
    ComponentBox box(componentNamed(*state, QStringLiteral("TIMER0")), state.get());
    auto *button = box.findChild<QToolButton *>();
    // Both ways of offering no settings are accepted: no button at all, or a hidden one.
    EXPECT_TRUE(!button || !button->isVisibleTo(&box));
}

TEST(ComponentBox, ShowsTheCurrentAtTheStatesClockWhetherEnabledOrNot)
{
    auto state = newState(QStringLiteral("EM0"));
    ComponentBox timer(componentNamed(*state, QStringLiteral("TIMER0")), state.get());
    // 8.75e-12 A/Hz at the 14 MHz of the RC oscillator.
    EXPECT_EQ(currentText(&timer), amperes("122.500", "u"));
    ComponentBox hfrco(componentNamed(*state, QStringLiteral("HFRCO")), state.get());
    // 18.0 uA + 4.0e-12 A/Hz x 14 MHz.
    EXPECT_EQ(currentText(&hfrco), amperes("74.000", "u"));
}

TEST(ComponentBox, EachBoxMadeReportsTheStateChangedOnce)
{
    auto state = newState(QStringLiteral("EM0"));
    QSignalSpy changes(state.get(), &State::valueChanged);
    for (const char *name : {"TIMER0", "ADC", "LFRCO"}) {
        // The spy keeps counting over the whole loop, so each box is measured against the count
        // just before it. Making a box reports a change although the component's enabled value
        // stays as it was.
        const int before = changes.count();
        Component *component = componentNamed(*state, QString::fromLatin1(name));
        const bool enabled = component->isEnabled();
        ComponentBox box(component, state.get());
        EXPECT_EQ(changes.count() - before, 1) << name;
        EXPECT_EQ(component->isEnabled(), enabled) << name;
    }
}

TEST(ComponentBox, UncheckingLeavesTheComponentOutOfCurrentAndFile)
{
    auto state = newState(QStringLiteral("EM0"));
    Component *timer = componentNamed(*state, QStringLiteral("TIMER0"));
    ComponentBox box(timer, state.get());
    box.checkBox()->setChecked(true);
    EXPECT_EQ(timer->configurationValue(QStringLiteral("enabled")), QVariant(true));
    const double withTimer = stateCurrent(*state);
    QDomDocument document;
    // The two elements are TIMER0 and HFRCO, which is enabled in a new state; after the unticking
    // below HFRCO alone is left.
    EXPECT_EQ(state->toXml(document).elementsByTagName(QStringLiteral("Component")).size(), 2);

    box.checkBox()->setChecked(false);
    EXPECT_EQ(timer->configurationValue(QStringLiteral("enabled")), QVariant(false));
    // 8.75e-12 A/Hz x 14 MHz = 122.5 uA has to disappear from the state's current, to within 1 pA.
    EXPECT_NEAR(withTimer - stateCurrent(*state), 8.75e-12 * 14e6, 1e-12);
    const QDomElement element = state->toXml(document);
    const QDomNodeList written = element.elementsByTagName(QStringLiteral("Component"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).toElement().attribute(QStringLiteral("name")), QStringLiteral("HFRCO"));
}

// Opens the HFRCO pop-up of a new "EM0" state's editor, chooses 7 MHz and leaves a picture of
// the editor with its pop-up open.
TEST(ComponentBox, ChoosingAFrequencyRefreshesTheClockAndEveryPeripheral)
{
    auto state = newState(QStringLiteral("EM0"));
    runEditor(state.get(), [&](StateDialog *editor) {
        ComponentBox *hfrco = boxNamed(editor, QStringLiteral("HFRCO"));
        ComponentBox *timer = boxNamed(editor, QStringLiteral("TIMER0"));
        // A failed ASSERT leaves only this lambda, not the test function around it.
        ASSERT_NE(hfrco, nullptr);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(currentText(hfrco), amperes("74.000", "u"));
        EXPECT_EQ(currentText(timer), amperes("122.500", "u"));
        EXPECT_FALSE(zktest::savePicture(editor, QStringLiteral("estimator/state_editor_em0")).isEmpty());

        auto *button = hfrco->findChild<QToolButton *>();
        ASSERT_NE(button, nullptr);
        bool chosen = false;
        // The callback is set up before the click, because `chosen` is read as soon as mouseClick
        // returns and the choice must have been made by then.
        zktest::whenPopup([&](QWidget *popup) {
            auto *frequency = popup->findChild<QComboBox *>();
            // A pop-up without a combo box leaves `chosen` false, so the test fails after the
            // click instead of using a null pointer here.
            if (frequency) {
                frequency->setCurrentIndex(frequency->findText(QStringLiteral("7MHz")));
                chosen = true;
            }
            // The editor with its pop-up over it, as the user sees them.
            QImage picture = editor->grab().toImage();
            QPainter painter(&picture);
            painter.drawPixmap(editor->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
            // The painter has to let go of the image before the picture is saved.
            painter.end();
            EXPECT_FALSE(zktest::savePicture(picture, QStringLiteral("estimator/state_editor_hfrco_popup")).isEmpty());
            popup->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(componentNamed(*state, QStringLiteral("HFRCO"))->configurationValue(QStringLiteral("Frequency")),
                  QVariant(QStringLiteral("7MHz")));
        // At 7 MHz the oscillator draws 18.0 uA + 4.0e-12 A/Hz x 7 MHz = 46 uA. The timer has no
        // constant part, so its current halves from 122.5 uA to 61.25 uA, which shows that its box
        // was refreshed too.
        EXPECT_EQ(currentText(hfrco), amperes("46.000", "u"));
        EXPECT_EQ(currentText(timer), amperes("61.250", "u"));
    });
}

} // namespace
