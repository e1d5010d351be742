// The module dialog: enable box, location choice, pin grid and the hosted module logic.

#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/ui/moduleconfigview.h"

#include "fakelogic.h"
#include "modaldriver.h"
#include "pictures.h"
#include "qtprint.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalMapper>

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;
using views_test::FakeLogicInstaller;
using views_test::FakeLogicScript;

namespace {

// Each test gets a fresh window on the full part, so its log and counters start empty. The dialogs
// and the tests work on the same configuration, the one the window holds, so what a dialog stores
// can be read back through module().
struct ModuleDialogTest : testing::Test
{
    ModuleConfig *module(const std::string &name) { return window.chipConfig()->getModuleConfig(name); }
    // The caller owns the dialog. As a local of the test body it dies before the fixture's window,
    // which it was given a pointer to.
    std::unique_ptr<ModuleConfigView> open(const std::string &name)
    {
        return std::make_unique<ModuleConfigView>(&window, module(name));
    }

    views_test::RecordingMainWindow window{views_catalogue::part(views_catalogue::fullPart)};
};

// The form's row labels.
QStringList rows(ModuleConfigView &dialog)
{
    QStringList result;
    auto *form = dialog.findChild<QFormLayout *>();
    for (int row = 0; row < form->rowCount(); ++row) {
        // Each form row needs an item in the label role. An item whose widget is not a QLabel adds
        // nothing, so the result can be shorter than the row count.
        if (auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
            result << label->text();
    }
    return result;
}

QWidget *cell(ModuleConfigView &dialog, int row, int column)
{
    // itemAtPosition also finds an item that spans several columns, once for each column it
    // covers. One wide label in columns 1 to 3 therefore shows up three times in grid().
    QLayoutItem *item = dialog.pinGridLayout()->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// A grid cell as text: a label's text, "[x]" or "[ ]" for a box, "-" for nothing.
QString cellText(ModuleConfigView &dialog, int row, int column)
{
    // An empty cell gives a null widget. Both casts pass null through, so it ends as a dash like a
    // widget of another kind.
    QWidget *widget = cell(dialog, row, column);
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    return QStringLiteral("-");
}

// The grid row by row, cells joined by " | ".
QStringList grid(ModuleConfigView &dialog)
{
    QStringList result;
    // Needs a dialog that has a pin grid: for a module without locations, such as WDOG below,
    // pinGridLayout() is null.
    QGridLayout *layout = dialog.pinGridLayout();
    for (int row = 0; row < layout->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << cellText(dialog, row, column);
        result << cells.join(QStringLiteral(" | "));
    }
    return result;
}

// Column 3 is the Enable column. The result is null where the cell holds text such as Required
// instead of a box.
QCheckBox *box(ModuleConfigView &dialog, int row) { return qobject_cast<QCheckBox *>(cell(dialog, row, 3)); }

// The titles take grid row 0, so the signals start at row 1: for USART0, TX is row 1, RX row 2 and
// CLK row 3.
const QString header = QStringLiteral("IO | Pin Name | Pin # | Enable");

TEST_F(ModuleDialogTest, RowsAndGridFollowEnableFlagAndLocationCount)
{
    auto cmu = open("CMU"); // no enable flag, one location
    EXPECT_EQ(cmu->windowTitle(), QStringLiteral("CMU"));
    EXPECT_EQ(rows(*cmu), QStringList{});
    EXPECT_EQ(cmu->enableCheckBox(), nullptr);
    EXPECT_EQ(cmu->locationComboBox(), nullptr);
    ASSERT_NE(cmu->pinGridContainer(), nullptr);
    // The link joins part, package and pin number with @ signs; the same pin number is the visible
    // text. PinLinksOpenThePin sends such a link back to the dialog.
    EXPECT_EQ(grid(*cmu), (QStringList{header, "CLK0 | PB1 | <a href=\"UVK32VW100F32@PADS3060@9\">9</a> | [ ]"}));

    auto wdog = open("WDOG"); // no locations
    EXPECT_EQ(rows(*wdog), QStringList{"&Enabled:"});
    EXPECT_EQ(wdog->locationComboBox(), nullptr);
    EXPECT_EQ(wdog->pinGridContainer(), nullptr);
    EXPECT_EQ(wdog->pinGridLayout(), nullptr);

    // Location 1 is set in the model before the dialog opens. The combo box must then start at
    // index 1, which shows that it reads the stored location rather than staying at its first
    // entry.
    module("USART0")->setPinConfiguration(module("USART0")->getModule()->getPinConfiguration(1));
    auto usart = open("USART0"); // three locations
    EXPECT_EQ(rows(*usart), (QStringList{"&Enabled:", "Module location:"}));
    QComboBox *combo = usart->locationComboBox();
    ASSERT_EQ(combo->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(combo->itemText(i), QString::number(i));
        // The item data carries the location as an int beside its text, so entry 2 has the text
        // "2" and the number 2.
        EXPECT_EQ(combo->itemData(i), QVariant(i));
    }
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    // CLK has no pin at location 1.
    EXPECT_EQ(grid(*usart), (QStringList{header, "TX | PB0 | <a href=\"UVK32VW100F32@PADS3060@8\">8</a> | [x]",
                                         "RX | PB1 | <a href=\"UVK32VW100F32@PADS3060@9\">9</a> | [x]",
                                         "CLK | Not available | Not available | Not available"}));
    int row, column, rowSpan, columnSpan;
    QGridLayout *layout = usart->pinGridLayout();
    // Column 1 of the CLK row must be a single label over three columns. The text comparison above
    // can't tell that from three labels with the same words.
    layout->getItemPosition(layout->indexOf(cell(*usart, 3, 1)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(columnSpan, 3);
    EXPECT_EQ(layout->sizeConstraint(), QLayout::SetFixedSize);
    // Opening dialogs is not a change: after three of them the window has been told nothing.
    EXPECT_TRUE(window.m_log.isEmpty()) << window.m_log.join(QLatin1Char('\n')).toStdString();

    usart->resize(usart->sizeHint());
    zktest::savePicture(usart.get(), QStringLiteral("views/module-dialog"));
}

TEST_F(ModuleDialogTest, RequiredAndLogicManagedSignalsHaveNoBox)
{
    // The fake logic is installed before a dialog opens, because the dialog fetches its module's
    // logic while it is being built.
    FakeLogicInstaller fake(FakeLogicScript{{"DBG", "USART0"}});
    {
        auto dbg = open("DBG");
        EXPECT_EQ(grid(*dbg),
                  (QStringList{header, "SWCLK | PB2 | <a href=\"UVK32VW100F32@PADS3060@10\">10</a> | Required",
                               "SWDIO | PB3 | <a href=\"UVK32VW100F32@PADS3060@11\">11</a> | Required",
                               "SWO | PC3 | <a href=\"UVK32VW100F32@PADS3060@15\">15</a> | [ ]"}));
        // Managed by the logic: Required stays; the box becomes the state.
        views_test::fakeLogicOf(module("DBG"))->manageSignal("SWCLK", true, true);
        // The last argument chooses the text shown in place of the box: false gives Disabled here,
        // true gives Enabled for TX below.
        views_test::fakeLogicOf(module("DBG"))->manageSignal("SWO", true, false);
        // The cells are looked up again through the dialog, since managing a signal replaces the
        // whole grid and a widget pointer taken earlier would dangle.
        EXPECT_EQ(cellText(*dbg, 1, 3), QStringLiteral("Required"));
        EXPECT_EQ(cellText(*dbg, 3, 3), QStringLiteral("Disabled"));
    }
    auto usart = open("USART0");
    views_test::fakeLogicOf(module("USART0"))->manageSignal("TX", true, true);
    EXPECT_EQ(cellText(*usart, 1, 3), QStringLiteral("Enabled"));
    // RX is not managed and keeps its box, although the grid was rebuilt for TX.
    EXPECT_EQ(cellText(*usart, 2, 3), QStringLiteral("[x]"));
    // Managing a signal alters only what the dialog shows, so it neither reports a configuration
    // change nor marks the project as modified.
    EXPECT_EQ(window.m_configChangedCount, 0);
    EXPECT_EQ(window.m_setModifiedCount, 0);
}

TEST_F(ModuleDialogTest, ALocationChangeRebuildsTheGridFirst)
{
    auto usart = open("USART0");
    // A QPointer becomes null when its object is deleted. The checks at the end can thus tell a
    // deleted grid from one that is merely hidden or taken out of the layout.
    QPointer<QWidget> oldGrid = usart->pinGridContainer();
    QPointer<QObject> oldValue = usart->pinGridMapper()->findChild<ModuleConfigView::PinGridMapValue *>();
    // Without this check a value that was never found would also be null at the end, and the test
    // would pass without proving anything.
    ASSERT_FALSE(oldValue.isNull());
    QString seenAtChange;
    // The callback runs while the window is being told of the change and reads TX's pin name at
    // that moment. PC0 is TX's pin at location 2, so the grid must be rebuilt before the window
    // hears of it.
    window.m_onConfigChanged = [&] { seenAtChange = cellText(*usart, 1, 1); };
    usart->locationComboBox()->setCurrentIndex(2);
    EXPECT_EQ(seenAtChange, QStringLiteral("PC0"));
    EXPECT_EQ(module("USART0")->getLocation(), 2);
    EXPECT_EQ(window.m_configChangedCount, 1);
    // No event loop runs in this test, so the old widgets must be gone when setCurrentIndex
    // returns. A deletion put off with deleteLater would leave both pointers set.
    EXPECT_TRUE(oldGrid.isNull());
    EXPECT_TRUE(oldValue.isNull());
}

TEST_F(ModuleDialogTest, ABoxStoresTellsTheWindowThenTheLogic)
{
    FakeLogicInstaller fake(FakeLogicScript{{"USART0"}});
    auto usart = open("USART0");
    const Signal *clk = module("USART0")->getModule()->getSignal("CLK");
    // The callback writes the model's value into the same log as the window and the logic. One
    // list then proves the order: the value is stored, the window is told, and the logic hears
    // last.
    window.m_onConfigChanged = [&] {
        window.record(QStringLiteral("model CLK %1").arg(module("USART0")->isSignalEnabled(clk) ? 1 : 0));
    };
    // Drops what opening the dialog has logged, such as the creation of the editor.
    window.m_log.clear();
    // CLK must start unticked, since setChecked sends no signal when the state stays the same.
    box(*usart, 3)->setChecked(true);
    box(*usart, 3)->setChecked(false);
    EXPECT_EQ(window.m_log, (QStringList{"configChanged", "model CLK 1", "signalEnableChanged CLK 1", "configChanged",
                                         "model CLK 0", "signalEnableChanged CLK 0"}));
}

TEST_F(ModuleDialogTest, ClearingDbgWarnsEveryTime)
{
    auto dbg = open("DBG");
    // The second round shows that the warning is not remembered as already given.
    for (int round = 0; round < 2; ++round) {
        // Declared inside the loop, so that a box seen in the first round can't satisfy the check
        // in the second.
        zktest::SeenBox seen;
        // The answer has to be prepared first: the warning opens inside setChecked, which returns
        // only after the box is closed.
        zktest::answerNextBox(&seen, QMessageBox::Ok);
        dbg->enableCheckBox()->setChecked(false);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title, QStringLiteral("Debug interface disabled"));
        EXPECT_EQ(seen.text,
                  QStringLiteral("You are disabling the debug interface.\nPlease be aware that the chip may be hard to "
                                 "get in touch with. It may be necessary to use the \"unlock\" feature in quillon "
                                 "Zirodiriz to access the debug interface again."));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.standardButtons, QMessageBox::Ok);
        EXPECT_FALSE(module("DBG")->isEnabled());
        // Ticking again asks nothing.
        dbg->enableCheckBox()->setChecked(true);
        EXPECT_TRUE(module("DBG")->isEnabled());
    }
    // Two rounds with one clearing and one ticking each make four changes. The warning itself adds
    // none.
    EXPECT_EQ(window.m_configChangedCount, 4);

    // Any other module goes quietly.
    auto usart = open("USART0");
    usart->enableCheckBox()->setChecked(true);
    usart->enableCheckBox()->setChecked(false);
    EXPECT_FALSE(module("USART0")->isEnabled());
    // The four from DBG plus ticking and clearing USART0.
    EXPECT_EQ(window.m_configChangedCount, 6);
}

TEST_F(ModuleDialogTest, LogicCallbacksCountOnlyOnceBuilt)
{
    FakeLogicScript script{{"USART0"}};
    // Lets the logic call back into the dialog from createWidget, that is, while the dialog is
    // still being constructed.
    script.callbacksInCreateWidget = true;
    FakeLogicInstaller fake(script);
    auto usart = open("USART0");
    // The callbacks made during construction leave no entry: only the creation of the editor is
    // logged. A stored setting counts from here on.
    EXPECT_EQ(window.m_log, QStringList{"createWidget USART0"});
    ASSERT_NE(usart->customEditor(), nullptr);
    EXPECT_EQ(usart->customEditor()->objectName(), QStringLiteral("fakeEditor"));

    views_test::FakeLogic *logic = views_test::fakeLogicOf(module("USART0"));
    logic->storeSetting("1");
    EXPECT_EQ(window.m_configChangedCount, 1);

    QPointer<QWidget> oldGrid = usart->pinGridContainer();
    logic->manageSignal("RX", true, false);
    EXPECT_TRUE(oldGrid.isNull());
    EXPECT_EQ(cellText(*usart, 2, 3), QStringLiteral("Disabled"));
    // The count stays at the one from storeSetting. Managing RX rebuilt the grid without being
    // reported as a change.
    EXPECT_EQ(window.m_configChangedCount, 1);
    EXPECT_EQ(window.m_setModifiedCount, 0);
}

TEST_F(ModuleDialogTest, TheDialogTakesOverALogicMadeBeforeAndLeavesNoDelegate)
{
    FakeLogicInstaller fake(FakeLogicScript{{"USART0"}});
    // Code generation asks first, without a delegate.
    CustomLogic *logic = customLogicFor(nullptr, module("USART0"));
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->getDelegate(), nullptr);
    auto usart = open("USART0");
    // The cast gives the address of the dialog's delegate part, which is what the logic holds. The
    // logic is the one fetched before the dialog existed, so it was taken over and not made anew.
    EXPECT_EQ(logic->getDelegate(), static_cast<CustomLogicDelegate *>(usart.get()));
    views_test::fakeLogicOf(module("USART0"))->storeSetting("2");
    EXPECT_EQ(window.m_configChangedCount, 1);

    // The logic outlives the dialog. If the delegate stayed set, the next stored setting would
    // call into a destroyed object.
    usart.reset();
    EXPECT_EQ(logic->getDelegate(), nullptr);
    views_test::fakeLogicOf(module("USART0"))->storeSetting("3");
    EXPECT_EQ(window.m_configChangedCount, 1);
}

TEST_F(ModuleDialogTest, AForeignObjectIsReportedOnStandardErrorOnly)
{
    auto usart = open("USART0");
    QObject stranger;
    stranger.setObjectName(QStringLiteral("stranger"));
    testing::internal::CaptureStderr();
    // The slot is called by name with objects it doesn't expect. The direct connection runs it
    // within this call, so its message falls inside the capture.
    QMetaObject::invokeMethod(usart.get(), "pinEnabledChanged", Qt::DirectConnection, Q_ARG(QObject *, &stranger));
    QMetaObject::invokeMethod(usart.get(), "pinEnabledChanged", Qt::DirectConnection,
                              Q_ARG(QObject *, static_cast<QObject *>(nullptr)));
    // The null object has no name to print, so the second message ends with the space after "got".
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ModuleConfigView::pinEnabledChanged: Not supposed to happen, got stranger\n"
              "ModuleConfigView::pinEnabledChanged: Not supposed to happen, got \n");
    EXPECT_TRUE(window.m_log.isEmpty());
}

TEST_F(ModuleDialogTest, PinLinksOpenThePin)
{
    auto usart = open("USART0");
    // Row 2, column 2 is the pin number of RX.
    auto *link = qobject_cast<QLabel *>(cell(*usart, 2, 2));
    ASSERT_NE(link, nullptr);
    // The signal is sent by hand in place of a click. Pin number 2, the last part of the link,
    // leads to PA1.
    Q_EMIT link->linkActivated(QStringLiteral("UVK32VW100F32@PADS3060@2"));
    EXPECT_EQ(window.m_log, QStringList{"showPinConfig PA1"});
}

TEST_F(ModuleDialogTest, AFailingLogicLeavesAUsableDialog)
{
    const struct
    {
        // Chooses where the logic fails: true while it is created, false later in createWidget.
        // The two script flags below are set as opposites, so exactly one of them applies.
        bool throwOnCreate;
        const char *details;
    } cases[] = {{true, "fake logic refused"}, {false, "IllegalStateException: fake editor refused"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.details);
        // A window for each case keeps the log and the change count from running on into the next
        // one. The fixture's own window is not used here.
        views_test::RecordingMainWindow failing(views_catalogue::part(views_catalogue::fullPart));
        FakeLogicScript script{{"USART0"}};
        script.throwOnCreate = c.throwOnCreate;
        script.throwInCreateWidget = !c.throwOnCreate;
        FakeLogicInstaller fake(script);
        ModuleConfig *config = failing.chipConfig()->getModuleConfig("USART0");
        ModuleConfigView dialog(&failing, config);
        // The filter keeps only the error entries, as the log may hold others. There must be
        // exactly one, with the details after the bar.
        EXPECT_EQ(failing.m_log.filter(QStringLiteral("showError")),
                  QStringList{QStringLiteral("showError The module settings could not be shown. | ") +
                              QString::fromLatin1(c.details)});
        EXPECT_EQ(dialog.customEditor(), nullptr);
        // A half-made editor must not stay behind as a child of the dialog either.
        EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("fakeEditor")), nullptr);

        dialog.enableCheckBox()->setChecked(true);
        EXPECT_TRUE(config->isEnabled());
        dialog.locationComboBox()->setCurrentIndex(2);
        EXPECT_EQ(config->getLocation(), 2);
        EXPECT_EQ(cellText(dialog, 1, 1), QStringLiteral("PC0"));
        qobject_cast<QCheckBox *>(cell(dialog, 3, 3))->setChecked(true);
        EXPECT_TRUE(config->isSignalEnabled(config->getModule()->getSignal("CLK")));
        // One change each for the enable box, the location and the CLK box: the dialog's own
        // controls work on without the logic.
        EXPECT_EQ(failing.m_configChangedCount, 3);
    }
}

} // namespace
