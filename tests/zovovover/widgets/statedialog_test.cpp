/*
 * Drives the state editor as a user would, with keys, clicks and combo box signals, and compares
 * what its widgets show with what the State behind it holds. A test builds a State and passes it
 * to runEditor() with a lambda that gets the open editor; checks on the state run inside the
 * lambda, after it, or both. The helpers find widgets by type, title and parent, so they depend on
 * how the editor nests its boxes and scales. Comparing the XML of a state before and after shows
 * whether a step that should write nothing did so.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

#include <cmath>

#include "application.h"
#include "editorfixtures.h"
#include "pictures.h"
#include "screensize.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/widgets/logarithmicdoublescale.h"

namespace {

// The editor's scroll area, which holds the settings.
QScrollArea *settingsArea(StateDialog *editor)
{
    // Looks at direct children alone, so a scroll area nested deeper in the editor is not picked
    // by mistake.
    return editor->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

// The energy mode box is the very widget the scroll area scrolls. The result is null when there is
// no area or its widget is no group box.
QGroupBox *energyModeBox(StateDialog *editor)
{
    QScrollArea *area = settingsArea(editor);
    return area ? qobject_cast<QGroupBox *>(area->widget()) : nullptr;
}

QGroupBox *groupTitled(StateDialog *editor, const QString &title)
{
    const QList<QGroupBox *> groups = editor->findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        // Titles are compared exactly, and the first match wins; without one the caller gets null.
        if (group->title() == title)
            return group;
    }
    return nullptr;
}

LogarithmicDoubleScale *externalScale(StateDialog *editor)
{
    QGroupBox *group = groupTitled(editor, QStringLiteral("External Current"));
    return group ? group->findChild<LogarithmicDoubleScale *>() : nullptr;
}

// Found by elimination: the first scale that is not the one in the "External Current" group. A
// further scale in the editor could therefore be returned here instead.
LogarithmicDoubleScale *durationScale(StateDialog *editor)
{
    const QList<LogarithmicDoubleScale *> scales = editor->findChildren<LogarithmicDoubleScale *>();
    for (LogarithmicDoubleScale *scale : scales) {
        if (scale != externalScale(editor))
            return scale;
    }
    return nullptr;
}

// The scales have line edits of their own, as direct children; the description is the first line
// edit whose parent is not a scale.
QLineEdit *descriptionEdit(StateDialog *editor)
{
    const QList<QLineEdit *> edits = editor->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        if (!qobject_cast<LogarithmicDoubleScale *>(edit->parentWidget()))
            return edit;
    }
    return nullptr;
}

QCheckBox *externalCheck(StateDialog *editor)
{
    QGroupBox *group = groupTitled(editor, QStringLiteral("External Current"));
    return group ? group->findChild<QCheckBox *>() : nullptr;
}

// Writes the state into a fresh document, so two results can be compared as plain strings. The
// comparison covers what toXml() writes and nothing more.
QString xmlOf(State &state)
{
    QDomDocument document;
    document.appendChild(state.toXml(document));
    return document.toString();
}

// Types a text into a scale's field and ends it with Enter.
void typeInto(LogarithmicDoubleScale *scale, const QString &text)
{
    auto *edit = scale->findChild<QLineEdit *>();
    edit->setFocus();
    // Selecting the whole text and deleting it empties the field, so that the new text replaces
    // the old one instead of being added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // A key of its own for a character beyond ASCII, such as the micro sign.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(edit, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Enter makes the scale take or refuse the text, so a caller can check the state and the field
    // as soon as this returns.
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(StateDialog, TitleShowsTheModeAndTheStatesCurrent)
{
    struct Case
    {
        const char *mode;
        QString title;
    };
    // The title joins the mode, " - " and the state's current to two decimals, with a prefix that
    // fits its size: milli for EM0, nano for EM2.
    const Case cases[] = {{"EM0", amperes("EM0 - 2.57", "m")}, {"EM2", amperes("EM2 - 610.00", "n")}};
    for (const Case &c : cases) {
        auto state = newState(QString::fromLatin1(c.mode));
        runEditor(state.get(), [&](StateDialog *editor) {
            ASSERT_NE(energyModeBox(editor), nullptr);
            EXPECT_EQ(energyModeBox(editor)->title(), c.title);
            // The window carries no title of its own; both an empty title and the application's
            // name are accepted.
            EXPECT_TRUE(editor->windowTitle().isEmpty() || editor->windowTitle() == QApplication::applicationName());
        });
    }
}

TEST(StateDialog, ExternalCurrentControlsFollowTheState)
{
    for (bool used : {true, false}) {
        // The last four arguments are the description, the duration in seconds, whether the
        // external current is used, and that current in amperes.
        State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("S"), 1.0, used, 0.002);
        runEditor(&state, [&](StateDialog *editor) {
            EXPECT_EQ(externalCheck(editor)->isChecked(), used);
            EXPECT_EQ(externalCheck(editor)->text(), QStringLiteral("Enable external component current"));
            auto *edit = externalScale(editor)->findChild<QLineEdit *>();
            // With the external current unused the field is disabled but still shows the stored
            // 2.00 mA.
            EXPECT_EQ(edit->isEnabled(), used);
            EXPECT_EQ(edit->text(), amperes("2.00", "m"));
        });
        // Opening and closing the editor must not write to the state, whichever way the check box
        // stands.
        EXPECT_EQ(state.useExternalCurrent(), used);
        EXPECT_DOUBLE_EQ(state.externalCurrent(), 0.002);
    }
}

TEST(StateDialog, TogglingTheExternalCurrentKeepsOrStoresTheScalesValue)
{
    State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("S"), 1.0, true, 0.002);
    runEditor(&state, [&](StateDialog *editor) {
        // Unchecking clears the flag alone: the current stays in the state, and the field is
        // locked.
        externalCheck(editor)->click();
        EXPECT_FALSE(state.useExternalCurrent());
        EXPECT_DOUBLE_EQ(state.externalCurrent(), 0.002);
        EXPECT_FALSE(externalScale(editor)->findChild<QLineEdit *>()->isEnabled());

        // Checking again stores what the scale shows, whatever the state held meanwhile.
        state.setExternalCurrent(0.005);
        externalCheck(editor)->click();
        EXPECT_TRUE(state.useExternalCurrent());
        // The 0.005 was set without the editor's knowledge, so the scale still shows 0.002, and
        // that is what checking the box writes back.
        EXPECT_NEAR(state.externalCurrent(), 0.002, 1e-15);
        EXPECT_TRUE(externalScale(editor)->findChild<QLineEdit *>()->isEnabled());
    });
}

TEST(StateDialog, NegativeExternalCurrentSurvivesToggling)
{
    // A negative current has no place on a logarithmic scale, since the logarithm of -1 is not a
    // number. Two clicks switch it off and on again, and the state must still hold exactly -1.0.
    State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("S"), 1.0, true, -1.0);
    runEditor(&state, [&](StateDialog *editor) {
        externalCheck(editor)->click();
        externalCheck(editor)->click();
    });
    EXPECT_TRUE(state.useExternalCurrent());
    EXPECT_EQ(state.externalCurrent(), -1.0);
    EXPECT_FALSE(std::isnan(state.duration()));
}

TEST(StateDialog, ReactivatingTheShownModeRebuildsEveryBox)
{
    auto state = newState(QStringLiteral("EM0"));
    runEditor(state.get(), [&](StateDialog *editor) {
        const QString before = xmlOf(*state);
        // A QPointer turns null when its object is destroyed, which lets the test tell deleted
        // boxes from boxes that were merely hidden.
        QList<QPointer<ComponentBox>> old;
        for (ComponentBox *box : editor->findChildren<ComponentBox *>())
            old.append(box);
        // There is one box for each clock and each peripheral of the state.
        ASSERT_EQ(old.size(), state->clocks().size() + state->peripherals().size());

        auto *combo = editor->findChild<QComboBox *>();
        EXPECT_EQ(combo->currentText(), QStringLiteral("EM0"));
        // The signal is emitted by hand because the entry is the one already shown: the combo
        // box's index does not change, so no change signal would come.
        emit combo->textActivated(QStringLiteral("EM0"));

        for (const QPointer<ComponentBox> &box : old)
            EXPECT_TRUE(box.isNull());
        int shown = 0;
        // Counts visible boxes, not existing ones: a widget added to a parent that is already on
        // screen stays hidden until it is shown.
        for (ComponentBox *box : editor->findChildren<ComponentBox *>())
            shown += box->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, old.size());
        // Choosing the shown mode again rebuilds the widgets but keeps the components' settings,
        // whereas leaving the mode and coming back starts it afresh.
        EXPECT_EQ(xmlOf(*state), before);
        EXPECT_EQ(state->energyMode(), QStringLiteral("EM0"));
    });
}

TEST(StateDialog, OnlyTheLastHighFrequencyClockStaysEnabled)
{
    auto state = newState(QStringLiteral("EM0"));
    for (const char *name : {"HFXO", "LFXO", "LFRCO"})
        componentNamed(*state, QString::fromLatin1(name))->setEnabled(true);
    // The empty lambda does nothing as a user, so the checks below see what enabling the three
    // clocks and opening the editor leave behind.
    runEditor(state.get(), [&](StateDialog *) {});
    // The clock list holds HFRCO before HFXO.
    EXPECT_FALSE(componentNamed(*state, QStringLiteral("HFRCO"))->isEnabled());
    EXPECT_TRUE(componentNamed(*state, QStringLiteral("HFXO"))->isEnabled());
    // The low-frequency clocks do not shut each other out: LFXO and LFRCO both stay enabled.
    EXPECT_TRUE(componentNamed(*state, QStringLiteral("LFXO"))->isEnabled());
    EXPECT_TRUE(componentNamed(*state, QStringLiteral("LFRCO"))->isEnabled());
}

TEST(StateDialog, EveryKeystrokeOfTheDescriptionReachesTheState)
{
    auto state = newState(QStringLiteral("EM0"));
    runEditor(state.get(), [&](StateDialog *editor) {
        QLineEdit *edit = descriptionEdit(editor);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("State 1"));
        edit->setFocus();
        // Puts the cursor behind the text without selecting it, so that the typed characters are
        // appended and do not replace "State 1".
        edit->end(false);
        QString expected = QStringLiteral("State 1");
        for (QChar c : QStringLiteral(" idle")) {
            QTest::keyClicks(edit, QString(c));
            expected += c;
            // Checked after each key, without Enter or a change of focus. The first round expects
            // "State 1 " with its trailing blank, so the text must not be trimmed on its way.
            EXPECT_EQ(state->description(), expected);
        }
    });
}

// Opening the editor and closing it with Escape changes nothing: a clock's choice stays as stored, and so
// does the state's current.
TEST(StateDialog, OpeningAndEscapeKeepTheClocksChoice)
{
    for (const char *frequency : {"28MHz", "7MHz", "1MHz"}) {
        auto state = newState(QStringLiteral("EM0"));
        Component *hfrco = componentNamed(*state, QStringLiteral("HFRCO"));
        QDomDocument document;
        // Builds by hand the element that loadConfiguration() reads: a Configuration child whose
        // Frequency attribute names the choice.
        QDomElement element = document.createElement(QStringLiteral("Component"));
        QDomElement settings = document.createElement(QStringLiteral("Configuration"));
        settings.setAttribute(QStringLiteral("Frequency"), QString::fromLatin1(frequency));
        element.appendChild(settings);
        hfrco->loadConfiguration(element);
        const QString before = xmlOf(*state);
        // Makes sure the frequency really reached the state; otherwise comparing the XML below
        // would prove nothing about it.
        ASSERT_TRUE(before.contains(QStringLiteral("Frequency=\"%1\"").arg(QString::fromLatin1(frequency))));
        const double current = stateCurrent(*state);
        // The second round opens the editor on whatever the first one left, so a change that
        // builds up over openings is caught as well.
        for (int opening = 0; opening < 2; ++opening) {
            runEditor(state.get(), [&](StateDialog *editor) { QTest::keyClick(editor, Qt::Key_Escape); });
            EXPECT_EQ(xmlOf(*state), before) << frequency;
            // Compared without a tolerance: the same settings must give the very same current.
            EXPECT_EQ(stateCurrent(*state), current) << frequency;
        }
    }
}

// Clicking into the duration and external-current fields and leaving them with Tab writes nothing: the
// state keeps its values exactly, and no field is marked.
TEST(StateDialog, LeavingUneditedFieldsKeepsTheirValues)
{
    // Both values have more digits than the fields show. Storing the shown text would turn
    // 1.23456789 into 1.23, which the exact comparisons at the end would notice.
    State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("S"), 1.23456789, true, 0.000123456789);
    const QString before = xmlOf(state);
    runEditor(&state, [&](StateDialog *editor) {
        QApplication::setActiveWindow(editor);
        // A widget has keyboard focus only in the active window, and activation may arrive later
        // as an event, so the test waits for it, at most 5000 ms.
        ASSERT_TRUE(zktest::processUntil([editor] { return editor->isActiveWindow(); }, 5000));
        for (LogarithmicDoubleScale *scale : {durationScale(editor), externalScale(editor)}) {
            auto *edit = scale->findChild<QLineEdit *>();
            QTest::mouseClick(edit, Qt::LeftButton);
            ASSERT_TRUE(edit->hasFocus());
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_FALSE(edit->hasFocus());
            // An empty style sheet and an empty tool tip are the signs of an unmarked field; a
            // refused value sets both.
            EXPECT_TRUE(edit->styleSheet().isEmpty()) << edit->text().toStdString();
            EXPECT_TRUE(edit->toolTip().isEmpty());
        }
        EXPECT_EQ(durationScale(editor)->findChild<QLineEdit *>()->text(), QStringLiteral("1.23s"));
        EXPECT_EQ(externalScale(editor)->findChild<QLineEdit *>()->text(), amperes("123.46", "u"));
        // Switching the external current off and on stores the current the editor started with, exactly.
        externalCheck(editor)->click();
        externalCheck(editor)->click();
    });
    EXPECT_EQ(state.duration(), 1.23456789);
    EXPECT_EQ(state.externalCurrent(), 0.000123456789);
    EXPECT_EQ(xmlOf(state), before);
}

// What a field shows reads back as that value when the user takes it again, and typed texts with the micro
// sign or the Greek mu are taken.
TEST(StateDialog, ShownAndTypedMicroTextsAreTaken)
{
    // The factor is a float widened to double, about 2.5e-15 below 1e-6. Over 500 units that makes
    // some 1.3e-12, far more than the tolerance of 1e-15, so the expected values must use this
    // same factor.
    const double micro = double(1e-6f);
    State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("S"), 0.0005, true, 0.000123456789);
    runEditor(&state, [&](StateDialog *editor) {
        auto *duration = durationScale(editor)->findChild<QLineEdit *>();
        const QString shown = duration->text();
        EXPECT_EQ(shown, QStringLiteral("500.00") + QChar(0xB5) + QLatin1Char('s'));
        // Types the field's own text back in: "500.00µs" must be read as 500 micro and not be
        // refused because of its micro sign.
        typeInto(durationScale(editor), shown);
        EXPECT_TRUE(duration->styleSheet().isEmpty());
        EXPECT_NEAR(state.duration(), 500.0 * micro, 1e-15);

        auto *external = externalScale(editor)->findChild<QLineEdit *>();
        typeInto(externalScale(editor), QStringLiteral("1.5") + QChar(0xB5) + QLatin1Char('A'));
        EXPECT_TRUE(external->styleSheet().isEmpty());
        EXPECT_NEAR(state.externalCurrent(), 1.5 * micro, 1e-18);
        // U+03BC, the Greek letter, looks like the micro sign U+00B5 but is another character;
        // both have to mean 1e-6.
        typeInto(externalScale(editor), QStringLiteral("2.5") + QChar(0x3BC) + QLatin1Char('A'));
        EXPECT_TRUE(external->styleSheet().isEmpty());
        EXPECT_NEAR(state.externalCurrent(), 2.5 * micro, 1e-18);
        // Once taken, the text is written anew in the field's own form, so "2.5" comes back with
        // two decimals.
        EXPECT_EQ(external->text(), amperes("2.50", "u"));
    });
}

// A description longer than a line edit's usual limit is held whole: one Backspace removes one character.
TEST(StateDialog, EditingALongDescriptionKeepsTheRest)
{
    QString description;
    // A QLineEdit holds 32767 characters unless told otherwise. The loop runs past the wanted
    // length and truncate() cuts the text to exactly 46017.
    for (int i = 0; description.size() < 46017; ++i)
        description += QStringLiteral("word%1 ").arg(i);
    description.truncate(46017);
    State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), description, 1.0, false, 0.001);
    runEditor(&state, [&](StateDialog *editor) {
        QLineEdit *edit = descriptionEdit(editor);
        EXPECT_EQ(edit->text(), description);
        EXPECT_EQ(state.description(), description);
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        // The state takes the whole text of the field on an edit, so a field that had cut the
        // description would lose its end here.
        EXPECT_EQ(state.description(), description.left(46016));
        edit->home(false);
        QTest::keyClicks(edit, QStringLiteral("A "));
    });
    // 46017 less one for Backspace, plus two for "A " typed at the start, gives 46018.
    EXPECT_EQ(state.description().size(), 46018);
    EXPECT_EQ(state.description(), QStringLiteral("A ") + description.left(46016));
}

TEST(StateDialog, EnterLeavesTheEditorOpenAndEscapeClosesIt)
{
    auto state = newState(QStringLiteral("EM0"));
    runEditor(state.get(), [&](StateDialog *editor) {
        // In a dialog, Enter can press a default button and so close the window. Both Return and
        // the keypad's Enter are tried, each in a different field.
        QTest::keyClick(descriptionEdit(editor), Qt::Key_Return);
        EXPECT_TRUE(editor->isVisible());
        auto *durationEdit = durationScale(editor)->findChild<QLineEdit *>();
        durationEdit->setFocus();
        QTest::keyClick(durationEdit, Qt::Key_Enter);
        EXPECT_TRUE(editor->isVisible());
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
    });
}

TEST(StateDialog, DurationsOutsideTheScaleAreStoredAsTyped)
{
    struct Case
    {
        const char *typed;
        double seconds;
    };
    // A year counts as 365 days, so "20 years" is 630720000 s. A blank between number and unit is
    // optional.
    const Case cases[] = {
        {"20 years", 20.0 * 31536000.0}, {"0.5us", 0.5 * double(1e-6f)}, {"0.5 ns", 0.5 * double(1e-9f)}};
    for (const Case &c : cases) {
        auto state = newState(QStringLiteral("EM0"));
        runEditor(state.get(),
                  [&](StateDialog *editor) { typeInto(durationScale(editor), QString::fromLatin1(c.typed)); });
        // The tolerance is relative because the durations run from 5e-10 to about 6e8 seconds; no
        // fixed one would suit both ends.
        EXPECT_NEAR(state->duration(), c.seconds, c.seconds * 1e-12) << c.typed;
    }
    for (const char *refused : {"0", "-2 s", "soon"}) {
        auto state = newState(QStringLiteral("EM0"));
        runEditor(state.get(),
                  [&](StateDialog *editor) { typeInto(durationScale(editor), QString::fromLatin1(refused)); });
        // A new state lasts 1.0 s, and a refused text must leave exactly that.
        EXPECT_EQ(state->duration(), 1.0) << refused;
    }
}

// A refused text stays in its field and the state keeps its value; the field is marked, its tool
// tip saying why, until a value is taken.
TEST(StateDialog, RefusedValuesAreMarkedInTheirField)
{
    const QString negative = QStringLiteral("Not taken: the value is negative; it must be greater than 0.");
    struct Case
    {
        bool duration; // else the external current
        const char *typed;
        QString tip;
    };
    // A negative number gets a message of its own, while zero and plain words share one. The
    // example in the tip follows the field's unit: 1.5ms for the duration, 1.5mA for the current.
    const Case cases[] = {
        {true, "-5 s", negative},
        {true, "0", QStringLiteral("Not taken: the value must be a number greater than 0, such as 1.5ms.")},
        {true, "soon", QStringLiteral("Not taken: the value must be a number greater than 0, such as 1.5ms.")},
        {false, "-1 mA", negative},
        {false, "lots", QStringLiteral("Not taken: the value must be a number greater than 0, such as 1.5mA.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto state = std::make_unique<State>(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("S"), 1.0,
                                             true, 0.001);
        runEditor(state.get(), [&](StateDialog *editor) {
            LogarithmicDoubleScale *scale = c.duration ? durationScale(editor) : externalScale(editor);
            auto *edit = scale->findChild<QLineEdit *>();
            typeInto(scale, QString::fromLatin1(c.typed));
            // The refused text is left as typed, so the user can correct it.
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->toolTip(), c.tip);
            EXPECT_FALSE(edit->styleSheet().isEmpty());
            // True for the "-5 s" case alone, so a single picture of the marked field is saved.
            if (c.duration && c.tip == negative) {
                EXPECT_FALSE(zktest::savePicture(editor, QStringLiteral("estimator/state_editor_refused")).isEmpty());
            }
            // A value that is taken clears the mark.
            typeInto(scale, QStringLiteral("2 m"));
            EXPECT_TRUE(edit->toolTip().isEmpty());
            EXPECT_TRUE(edit->styleSheet().isEmpty());
        });
        // The field that was typed into holds 0.002; the other one keeps its starting value, 1.0 s
        // or 0.001 A.
        EXPECT_NEAR(state->duration(), c.duration ? 2.0 * double(1e-3f) : 1.0, 1e-12);
        EXPECT_NEAR(state->externalCurrent(), c.duration ? 0.001 : 2.0 * double(1e-3f), 1e-12);
    }
}

TEST(StateDialog, NarrowingPutsThePeripheralsOnMoreRows)
{
    auto state = newState(QStringLiteral("EM0"));
    runEditor(state.get(), [&](StateDialog *editor) {
        QGroupBox *peripherals = groupTitled(editor, QStringLiteral("Peripherals"));
        ASSERT_NE(peripherals, nullptr);
        // Counts the distinct top edges of the boxes, which equals the number of rows as long as
        // boxes in a row start at the same height.
        auto rows = [&](int width) {
            editor->resize(width, 1500);
            // Lays the editor out at once; otherwise the positions read next could still be those
            // of the previous width.
            editor->layout()->activate();
            QSet<int> ys;
            for (ComponentBox *box : peripherals->findChildren<ComponentBox *>())
                ys.insert(box->y());
            return ys.size();
        };
        const int wide = rows(3200);
        // The width of the minimum size hint is the narrowest the editor asks for, where wrapping
        // should be strongest.
        const int narrow = rows(editor->minimumSizeHint().width());
        EXPECT_GE(wide, 1);
        EXPECT_GT(narrow, wide);
    });
}

// On a laptop's screen the editor of a state with many components keeps within the screen: its settings
// scroll vertically, the external current among them, and Close stays in view. On a tall screen it shows
// everything without scrolling.
TEST(StateDialog, ScrollsOnALowScreenWithCloseInView)
{
    for (const int screenHeight : {768, 2000}) {
        // The screen is set up before the editor opens and, being declared first in the loop,
        // outlives it.
        zktest::ScreenSize screen(QSize(1366, screenHeight));
        auto state = newState(QStringLiteral("EM0"));
        runEditor(state.get(), [&](StateDialog *editor) {
            // Handles pending resize and layout events, so that the geometry read below is the
            // final one.
            QApplication::processEvents();
            const QRect frame = editor->frameGeometry();
            EXPECT_TRUE(QRect(0, 0, 1366, screenHeight).contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            QScrollArea *area = settingsArea(editor);
            ASSERT_NE(area, nullptr);
            QPushButton *close = nullptr;
            for (QPushButton *button : editor->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Close"))
                    close = button;
            ASSERT_NE(close, nullptr);
            EXPECT_TRUE(close->isVisible());
            // A button's position is relative to its parent, so it is mapped to the editor before
            // the two rectangles are compared.
            EXPECT_TRUE(editor->rect().contains(QRect(close->mapTo(editor, QPoint(0, 0)), close->size())));
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            // A hidden horizontal bar could also mean that content is cut off at the side; the
            // widget must therefore have at least the width it needs.
            EXPECT_GE(area->widget()->width(), area->widget()->minimumSizeHint().width());
            QGroupBox *external = groupTitled(editor, QStringLiteral("External Current"));
            ASSERT_NE(external, nullptr);
            if (screenHeight == 768) {
                EXPECT_TRUE(area->verticalScrollBar()->isVisible());
                EXPECT_FALSE(zktest::savePicture(editor, QStringLiteral("estimator/state_editor_laptop")).isEmpty());
                area->ensureWidgetVisible(external);
                // Mapped after the scrolling, as the position in the viewport depends on it. The
                // whole box has to fit, not just a part.
                const QRect shown(external->mapTo(area->viewport(), QPoint(0, 0)), external->size());
                EXPECT_TRUE(area->viewport()->rect().contains(shown));
            } else {
                EXPECT_FALSE(area->verticalScrollBar()->isVisible());
                // The boxes wrap, so the height the settings need depends on the width at hand;
                // one pixel of difference is allowed.
                EXPECT_GE(area->viewport()->height(), area->widget()->heightForWidth(area->viewport()->width()) - 1);
            }
        });
    }
}

// Deleted boxes, panels and pop-ups must leave nothing behind that a later event touches.
TEST(StateDialog, SwitchingModesAfterAPopupLeavesNothingDangling)
{
    auto state = newState(QStringLiteral("EM0"));
    runEditor(state.get(), [&](StateDialog *editor) {
        auto *button = boxNamed(editor, QStringLiteral("HFRCO"))->findChild<QToolButton *>();
        // Arranged before the click: a pop-up that runs its own event loop would keep mouseClick()
        // from returning until it is closed.
        zktest::whenPopup([](QWidget *popup) { popup->close(); });
        QTest::mouseClick(button, Qt::LeftButton);
        auto *combo = editor->findChild<QComboBox *>();
        combo->setFocus();
        // Down leaves EM0 and Up returns to it, so a round replaces the boxes twice. Handling
        // events after each key gives queued ones the chance to reach something already deleted.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            QApplication::processEvents();
            QTest::keyClick(combo, Qt::Key_Up);
            QApplication::processEvents();
        }
        EXPECT_EQ(state->energyMode(), QStringLiteral("EM0"));
        EXPECT_EQ(energyModeBox(editor)->title().left(6), QStringLiteral("EM0 - "));
        // A new EM0 mode starts with nothing enabled, not even HFRCO.
        EXPECT_FALSE(componentNamed(*state, QStringLiteral("HFRCO"))->isEnabled());
        EXPECT_NE(boxNamed(editor, QStringLiteral("HFRCO")), nullptr);
    });
    // Once more after the editor has closed, for events that were still queued then.
    QApplication::processEvents();
}

} // namespace
