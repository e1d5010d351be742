// The pin dialog: a sentence for supply pins, the routed signals and the state choice for GPIO pins.

#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/pinconfigstatedropdown.h"
#include "raduvore/ui/pinconfigview.h"

#include "pictures.h"
#include "qtprint.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

// Fixture whose window and project are built anew for each test, so modules enabled or states set
// in one test never reach the next.
struct PinDialogTest : testing::Test
{
    PinConfig *pinConfig(const std::string &name)
    {
        return window.chipConfig()->getPinConfig(views_catalogue::pin(window.chipConfig()->getPart(), name));
    }
    ModuleConfig *module(const std::string &name) { return window.chipConfig()->getModuleConfig(name); }
    // The main window's refresh, which reaches the dialog's private slot.
    void refresh(PinConfigView &dialog)
    {
        AllConnections connections(window.chipConfig());
        // QGenericArgument carries the address of the argument's value, so a pointer parameter
        // needs a named pointer variable to point at.
        AllConnections *argument = &connections;
        // The direct connection runs the slot before invokeMethod returns, while the snapshot on
        // the stack still exists. A failed ASSERT_TRUE ends only refresh(), not the calling test.
        ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "styleColor", Qt::DirectConnection,
                                              QGenericArgument("AllConnections*", &argument)));
    }

    views_test::RecordingMainWindow window{views_catalogue::part(views_catalogue::fullPart)};
};

// The texts of the dialog's labels, in the order they were made.
QStringList texts(const PinConfigView &dialog)
{
    QStringList result;
    // The search covers nested widgets too, so comparing the whole list also proves that no extra
    // label is present.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        result << label->text();
    return result;
}

// Compares the raw text, so a link must be asked for with its full markup, not just the visible
// word. Returns null when nothing matches.
QLabel *labelWithText(const PinConfigView &dialog, const QString &text)
{
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

const QString notUsed =
    QStringLiteral("This pin is not used by any module. To be able to configure it anyway, use GPIO.");

TEST_F(PinDialogTest, TitleNamesPackagePinAndPartPin)
{
    PinConfigView dialog(&window, pinConfig("PA3"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pin 4 - PA3"));
}

TEST_F(PinDialogTest, ASupplyPinShowsOnlyItsSentence)
{
    PinConfigView dialog(&window, pinConfig("VDD_0"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pin 5 - VDD_0"));
    EXPECT_EQ(dialog.dropdown(), nullptr);
    // The title keeps the pin's full name, VDD_0, while the sentence uses VDD without the suffix.
    EXPECT_EQ(texts(dialog), QStringList{"This is a VDD pin, and thus has no configuration."});
    // Kept so that the check after the refresh can tell an untouched label from a rebuilt one with
    // the same text.
    QLabel *sentence = dialog.findChild<QLabel *>();
    module("USART0")->setEnabled(true);
    refresh(dialog);
    EXPECT_EQ(texts(dialog), QStringList{"This is a VDD pin, and thus has no configuration."});
    EXPECT_EQ(dialog.findChild<QLabel *>(), sentence);
    EXPECT_TRUE(window.m_log.isEmpty());
}

TEST_F(PinDialogTest, AnUnusedPinSaysSoAndHidesTheChoice)
{
    PinConfigView dialog(&window, pinConfig("PA2"));
    EXPECT_EQ(texts(dialog), QStringList{notUsed});
    ASSERT_NE(dialog.dropdown(), nullptr);
    // The dialog was not shown, so isVisible() would be false for any child; isVisibleTo() asks
    // whether the selector would appear along with the dialog.
    EXPECT_FALSE(dialog.dropdown()->isVisibleTo(&dialog));
    // Beyond being hidden, the selector is not embedded in the dialog while the pin is unused;
    // dropdown() still returns it.
    EXPECT_FALSE(dialog.isAncestorOf(dialog.dropdown()));
    EXPECT_TRUE(window.m_log.isEmpty());
    dialog.resize(dialog.sizeHint());
    zktest::savePicture(&dialog, QStringLiteral("views/pin-dialog-unused"));
}

TEST_F(PinDialogTest, APinInUseListsItsSignalsWithModuleLinks)
{
    // No refresh() follows, so the labels must come from what the constructor reads; the module
    // has to be on before that.
    module("USART0")->setEnabled(true);
    PinConfigView dialog(&window, pinConfig("PA1"));
    // A heading and two column titles come first, then a pair of labels per signal: the module
    // link and the signal name.
    EXPECT_EQ(texts(dialog),
              (QStringList{"Pin configuration:", "Module", "Signal", "<a href=\"USART0\">USART0</a>", "RX"}));
    EXPECT_TRUE(dialog.dropdown()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.dropdown()->currentIndex(), 0);

    // Emitting the label's signal stands in for a mouse click. Its argument is the link's href,
    // here the module name that must reach the window.
    Q_EMIT labelWithText(dialog, QStringLiteral("<a href=\"USART0\">USART0</a>"))
        ->linkActivated(QStringLiteral("USART0"));
    EXPECT_EQ(window.m_log, QStringList{"showModuleConfig USART0"});
}

TEST_F(PinDialogTest, AConflictListsBothSignals)
{
    module("USART0")->setEnabled(true);
    module("TIMER0")->setEnabled(true);
    PinConfigView dialog(&window, pinConfig("PA0"));
    // Three fixed labels and two pairs make seven texts. TIMER0 comes first although USART0 was
    // enabled first, so the list does not follow the order of enabling.
    EXPECT_EQ(texts(dialog), (QStringList{"Pin configuration:", "Module", "Signal", "<a href=\"TIMER0\">TIMER0</a>",
                                          "CC0", "<a href=\"USART0\">USART0</a>", "TX"}));
    Q_EMIT labelWithText(dialog, QStringLiteral("<a href=\"TIMER0\">TIMER0</a>"))
        ->linkActivated(QStringLiteral("TIMER0"));
    EXPECT_EQ(window.m_log, QStringList{"showModuleConfig TIMER0"});
    dialog.resize(dialog.sizeHint());
    zktest::savePicture(&dialog, QStringLiteral("views/pin-dialog-in-use"));
}

TEST_F(PinDialogTest, AStoredStateIsShownWithoutMarkingAnything)
{
    module("USART0")->setEnabled(true);
    PinConfigState *state = PinConfigState::getAll()[7];
    pinConfig("PA1")->setPinConfigState(state);
    PinConfigView dialog(&window, pinConfig("PA1"));
    // The selector holds the state's key as item data, so this check does not depend on where
    // state 7 stands in the list.
    EXPECT_EQ(dialog.dropdown()->currentData().toString().toStdString(), state->getKey());
    refresh(dialog);
    EXPECT_EQ(dialog.dropdown()->currentData().toString().toStdString(), state->getKey());
    // The state came from the project and not from a choice in the dialog, so neither building nor
    // refreshing may leave a log entry.
    EXPECT_TRUE(window.m_log.isEmpty()) << window.m_log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PinDialogTest, APinLeftUnusedLosesItsStateOnce)
{
    module("USART0")->setEnabled(true);
    pinConfig("PA1")->setPinConfigState(PinConfigState::getAll()[7]);
    PinConfigView dialog(&window, pinConfig("PA1"));
    module("USART0")->setEnabled(false);
    // A refresh can write to the project: finding no signal left on PA1, it clears the stored
    // state and reports one change.
    refresh(dialog);
    EXPECT_EQ(pinConfig("PA1")->getPinConfigState(), nullptr);
    EXPECT_EQ(window.m_configChangedCount, 1);
    EXPECT_EQ(texts(dialog), QStringList{notUsed});
    EXPECT_FALSE(dialog.dropdown()->isVisibleTo(&dialog));

    // The state is already null, so nothing more is reported. A report on every refresh would keep
    // a window that refreshes after each change going forever.
    refresh(dialog);
    EXPECT_EQ(window.m_configChangedCount, 1);

    // Back in use: the choice returns on the default.
    module("USART0")->setEnabled(true);
    refresh(dialog);
    EXPECT_TRUE(dialog.dropdown()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.dropdown()->currentIndex(), 0);
    // Bringing the selector back on its first entry is not a user's choice, so the count stays at
    // 1.
    EXPECT_EQ(window.m_configChangedCount, 1);
}

TEST_F(PinDialogTest, AnUnusedPinWithAStateLosesItOnTheFirstBuild)
{
    pinConfig("PA2")->setPinConfigState(PinConfigState::getAll()[3]);
    // The constructor already does the clearing, so merely opening the dialog on an unused pin can
    // change the project.
    PinConfigView dialog(&window, pinConfig("PA2"));
    EXPECT_EQ(pinConfig("PA2")->getPinConfigState(), nullptr);
    EXPECT_EQ(window.m_configChangedCount, 1);
}

} // namespace
