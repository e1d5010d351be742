// The configurator's windows on screens of several sizes, offscreen on the built-in catalogue: module
// and pin dialogs open whole where the screen allows and are never cut off where it does not, a pin
// dialog grows with its content, and the module box list scrolls in a window lower than the boxes.

#include "application.h"
#include "groupbox.h"
#include "pictures.h"
#include "screensize.h"
#include "window_environment.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/ui/moduleconfigview.h"
#include "raduvore/ui/moduleoverview.h"
#include "raduvore/ui/pinconfigview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

using namespace chip_config;
using window_test::window;

namespace {

// A part with many modules: 41 boxes, on a 120-ball grid.
const char *const partName = "UVK32FP995F256";

Part *part()
{
    Part *found = Storage::getGlobal()->findPart(partName);
    EXPECT_NE(found, nullptr);
    return found;
}

// The dialog's own scroll area (custom widgets may hold scroll areas of their own).
QScrollArea *scrollArea(QWidget *dialog)
{
    return dialog->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

// What of the content cannot be seen or scrolled to; empty when nothing.
std::string cutOff(QWidget *dialog)
{
    QScrollArea *area = scrollArea(dialog);
    if (!area || !area->widget())
        return "no scroll area";
    const QWidget *content = area->widget();
    const QSize viewport = area->viewport()->size();
    const QScrollBar *across = area->horizontalScrollBar();
    const QScrollBar *down = area->verticalScrollBar();
    std::string problems;
    if (content->width() < content->minimumSizeHint().width() ||
        content->height() < content->minimumSizeHint().height())
        problems += "content squeezed below its minimum; ";
    if (content->width() > viewport.width() + (across->isVisible() ? across->maximum() : 0))
        problems += "content wider than its view and scroll range; ";
    if (content->height() > viewport.height() + (down->isVisible() ? down->maximum() : 0))
        problems += "content taller than its view and scroll range; ";
    return problems;
}

// The dialogs with the widest and tallest content: module settings, a drawing, a grid of signals.
enum class Dialog { Adc0, Opamp0, Lesense, PinWithTwoSignals };

struct Screen
{
    int width;
    int height;
};

const char *dialogName(Dialog dialog)
{
    switch (dialog) {
    case Dialog::Adc0: return "ADC0";
    case Dialog::Opamp0: return "OPAMP0";
    case Dialog::Lesense: return "LESENSE";
    case Dialog::PinWithTwoSignals: return "PinWithTwoSignals";
    }
    return "";
}

// A row of the table: a dialog on a screen.
using FitCase = std::tuple<Dialog, Screen>;

std::string caseName(const FitCase &c)
{
    const Screen &screen = std::get<1>(c);
    return std::string(dialogName(std::get<0>(c))) + "_" + std::to_string(screen.width) + "x" +
           std::to_string(screen.height);
}

void PrintTo(Dialog dialog, std::ostream *out) { *out << dialogName(dialog); }
void PrintTo(const Screen &screen, std::ostream *out) { *out << screen.width << "x" << screen.height; }

// A GPIO pin that two modules use at their first locations, and those two modules.
struct SharedPin
{
    PartPin *pin = nullptr;
    ModuleConfig *first = nullptr;
    ModuleConfig *second = nullptr;
};

SharedPin sharedPin(ChipConfig *config)
{
    for (ModuleConfig *moduleConfig : config->getModuleConfigs()) {
        moduleConfig->setEnabled(true);
        for (const Signal *signal : moduleConfig->getModule()->getSignals())
            moduleConfig->setSignalEnabled(signal, true);
    }
    AllConnections connections(config);
    SharedPin shared;
    for (PartPin *pin : config->getPart()->getPartPins()) {
        const util::GcList<Signal> &signalList = connections.getSignals(pin);
        if (pin->isGpio() && signalList.size() == 2) {
            shared.pin = pin;
            shared.first = config->getModuleConfig(signalList.front()->getModule());
            shared.second = config->getModuleConfig(signalList.back()->getModule());
            break;
        }
    }
    for (ModuleConfig *moduleConfig : config->getModuleConfigs()) {
        if (moduleConfig != shared.first && moduleConfig != shared.second)
            moduleConfig->setEnabled(false);
    }
    return shared;
}

// Waits until the dialog has taken the size it asks for after a change.
void settle() { QCoreApplication::processEvents(); }

class DialogFit : public testing::TestWithParam<FitCase>
{
protected:
    void SetUp() override { window_test::resetWindow(); }
    void TearDown() override { window_test::resetWindow(); }

    // Opens the case's dialog on a new project.
    QDialog *open(Dialog dialog)
    {
        window().newConfigForPart(part());
        if (dialog == Dialog::PinWithTwoSignals) {
            const SharedPin shared = sharedPin(window().chipConfig());
            EXPECT_NE(shared.pin, nullptr);
            if (!shared.pin)
                return nullptr;
            window().showPinConfig(shared.pin);
            return window().pinConfigDialog(shared.pin);
        }
        Module *module = part()->getModule(dialogName(dialog));
        window().showModuleConfig(module);
        return window().moduleConfigDialog(module);
    }
};

TEST_P(DialogFit, OpensWholeWhereTheScreenAllowsAndIsNeverCutOff)
{
    const Dialog kind = std::get<0>(GetParam());
    const Screen size = std::get<1>(GetParam());
    zktest::ScreenSize screen(QSize(size.width, size.height));
    QDialog *dialog = open(kind);
    ASSERT_NE(dialog, nullptr);
    settle();
    ASSERT_TRUE(dialog->isVisible());

    const QRect available = dialog->screen()->availableGeometry();
    EXPECT_EQ(available.size(), QSize(size.width, size.height));
    EXPECT_TRUE(available.contains(dialog->frameGeometry()))
        << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " " << dialog->width() << "x"
        << dialog->height();
    EXPECT_EQ(cutOff(dialog), "");

    QScrollArea *area = scrollArea(dialog);
    const QSize hint = dialog->sizeHint();
    if (hint.width() <= available.width() && hint.height() <= available.height()) {
        // Whole, at the size it asks for, with nothing to scroll.
        EXPECT_EQ(dialog->size(), hint);
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    } else {
        EXPECT_LE(dialog->width(), available.width());
        EXPECT_LE(dialog->height(), available.height());
        // Only content wider than the screen scrolls sideways.
        if (hint.width() + area->verticalScrollBar()->sizeHint().width() <= available.width()) {
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        }
    }

    if (kind == Dialog::Adc0) {
        // The rightmost group of the settings, in the content and reachable.
        QGroupBox *scanMode = zktest::groupBox(dialog, QStringLiteral("Scan mode"));
        ASSERT_NE(scanMode, nullptr);
        EXPECT_TRUE(scanMode->isVisible());
        const QRect inContent(scanMode->mapTo(area->widget(), QPoint(0, 0)), scanMode->size());
        EXPECT_TRUE(area->widget()->rect().contains(inContent));
    }
    if (size.width == 1366 && size.height == 768) {
        EXPECT_FALSE(
            zktest::savePicture(dialog,
                                QStringLiteral("views/screen-fit/%1").arg(QString::fromStdString(caseName(GetParam()))))
                .isEmpty());
    }
}

const Screen screens[] = {{1280, 1024}, {1366, 768}, {1024, 600}, {800, 600}, {640, 480}};

INSTANTIATE_TEST_SUITE_P(DialogsAndScreens, DialogFit,
                         testing::Combine(testing::Values(Dialog::Adc0, Dialog::Opamp0, Dialog::Lesense,
                                                          Dialog::PinWithTwoSignals),
                                          testing::ValuesIn(screens)),
                         [](const testing::TestParamInfo<FitCase> &paramInfo) { return caseName(paramInfo.param); });

// A dialog that once had more room (a larger screen) never keeps a size larger than the screen it opens on
// again; GPIO then EBI, opened one after the other, each keep to the screen and open at their content's
// size where it has room.
TEST(DialogRefit, ShrinksToASmallerScreenAndNeverKeepsALargerSize)
{
    window_test::resetWindow();
    window().newConfigForPart(part());
    Module *gpio = part()->getModule("GPIO");
    Module *ebi = part()->getModule("EBI");
    ASSERT_NE(gpio, nullptr);
    ASSERT_NE(ebi, nullptr);
    {
        zktest::ScreenSize large(QSize(1920, 2400));
        window().showModuleConfig(gpio);
        settle();
        window().moduleConfigDialog(gpio)->hide();
    }
    zktest::ScreenSize laptop(QSize(1366, 768));
    const QRect available(0, 0, 1366, 768);
    for (Module *module : {gpio, ebi, gpio}) {
        window().showModuleConfig(module);
        settle();
        QDialog *dialog = window().moduleConfigDialog(module);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(available.contains(dialog->frameGeometry()))
            << module->getName() << ": " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
            << dialog->width() << "x" << dialog->height();
        EXPECT_EQ(cutOff(dialog), "") << module->getName();
        const int frameHeight = dialog->frameGeometry().height() - dialog->height();
        EXPECT_GE(dialog->frameGeometry().height(),
                  std::min(dialog->sizeHint().height() + frameHeight, available.height()) - 1)
            << module->getName();
        dialog->hide();
    }
    window_test::resetWindow();
}

// A pin dialog open with one signal gets a second one: it grows to show both rows, within the screen.
struct Growth
{
    const char *name;
    int roomAbove; // the screen's height over the dialog's first height; 0: a screen of 1280 x 1024
};

void PrintTo(const Growth &growth, std::ostream *out) { *out << growth.name; }

class PinDialogGrowth : public testing::TestWithParam<Growth>
{
protected:
    void SetUp() override { window_test::resetWindow(); }
    void TearDown() override { window_test::resetWindow(); }
};

TEST_P(PinDialogGrowth, GrowsWithItsSignalsWithinTheScreen)
{
    zktest::ScreenSize large(QSize(1280, 1024));
    window().newConfigForPart(part());
    const SharedPin shared = sharedPin(window().chipConfig());
    ASSERT_NE(shared.pin, nullptr);
    shared.second->setEnabled(false);
    window().showPinConfig(shared.pin);
    QDialog *dialog = window().pinConfigDialog(shared.pin);
    ASSERT_NE(dialog, nullptr);
    settle();
    const QSize first = dialog->size();
    EXPECT_EQ(first, dialog->sizeHint());

    const int room = GetParam().roomAbove;
    std::unique_ptr<zktest::ScreenSize> small;
    if (room > 0)
        small = std::make_unique<zktest::ScreenSize>(QSize(1280, first.height() + room));
    shared.second->setEnabled(true);
    window().configChanged();
    ASSERT_TRUE(zktest::processUntil([&] { return dialog->height() > first.height(); }, 5000))
        << dialog->height() << " after " << first.height();
    settle();

    const QRect available = dialog->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(dialog->frameGeometry()));
    EXPECT_EQ(cutOff(dialog), "");
    QScrollArea *area = scrollArea(dialog);
    if (room == 0) {
        EXPECT_EQ(dialog->size(), dialog->sizeHint());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    } else {
        EXPECT_GE(dialog->frameGeometry().height(), available.height() - 1);
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PinDialogGrowth,
                         testing::Values(Growth{"RoomEnough", 0}, Growth{"TenPixelsAbove", 10}),
                         [](const testing::TestParamInfo<Growth> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// The other windows of a project open at their own first sizes, bounded by the screen.
struct ProjectWindow
{
    const char *action; // the menu entry that opens it
    const char *name;
};

void PrintTo(const ProjectWindow &w, std::ostream *out) { *out << w.name; }

class ProjectWindowFit : public testing::TestWithParam<std::tuple<ProjectWindow, Screen>>
{
protected:
    void SetUp() override { window_test::resetWindow(); }
    void TearDown() override { window_test::resetWindow(); }
};

TEST_P(ProjectWindowFit, OpensWithinTheScreen)
{
    const Screen size = std::get<1>(GetParam());
    zktest::ScreenSize screen(QSize(size.width, size.height));
    window().newConfigForPart(part());
    const QString text = QLatin1String(std::get<0>(GetParam()).action);
    QAction *action = nullptr;
    for (QAction *candidate : window().findChildren<QAction *>()) {
        if (candidate->text() == text)
            action = candidate;
    }
    ASSERT_NE(action, nullptr) << text.toStdString();
    const QWidgetList before = QApplication::topLevelWidgets();
    action->trigger();
    settle();
    QWidget *opened = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget != &window() && !before.contains(widget))
            opened = widget;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(QRect(QPoint(0, 0), QSize(size.width, size.height)).contains(opened->frameGeometry()))
        << opened->frameGeometry().x() << "," << opened->frameGeometry().y() << " " << opened->width() << "x"
        << opened->height();
    opened->hide();
}

const ProjectWindow projectWindows[] = {{"Show matrix view", "PinMatrix"},
                                        {"Show pin config view", "PinList"},
                                        {"Pin Configuration Report", "PinReport"},
                                        {"Generate C-code", "CodeViewer"}};
const Screen smallScreens[] = {{1366, 768}, {1024, 600}};

INSTANTIATE_TEST_SUITE_P(SmallScreens, ProjectWindowFit,
                         testing::Combine(testing::ValuesIn(projectWindows), testing::ValuesIn(smallScreens)),
                         [](const testing::TestParamInfo<std::tuple<ProjectWindow, Screen>> &paramInfo) {
                             const Screen &screen = std::get<1>(paramInfo.param);
                             return std::string(std::get<0>(paramInfo.param).name) + "_" +
                                    std::to_string(screen.width) + "x" + std::to_string(screen.height);
                         });

class ModuleBoxList : public testing::Test
{
protected:
    void SetUp() override { window_test::resetWindow(); }
    void TearDown() override
    {
        window().hide();
        window().resize(1000, 800);
        window_test::resetWindow();
    }
};

// The 41 boxes need more height than a 768-pixel screen has: the list scrolls, the window keeps the
// height it was given, and every box keeps its full width.
TEST_F(ModuleBoxList, ScrollsInAWindowLowerThanItsBoxes)
{
    zktest::ScreenSize screen(QSize(1366, 768));
    window().newConfigForPart(part());
    ModuleOverview *overview = window().moduleOverviewWidget();
    ASSERT_NE(overview, nullptr);
    auto *list = qobject_cast<QScrollArea *>(overview->parentWidget()->parentWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_LT(window().minimumSizeHint().height(), 768);

    for (int height : {700, 1100}) {
        window().resize(1000, height);
        window().show();
        settle();
        EXPECT_EQ(window().height(), height);
        const bool fits = list->viewport()->height() >= overview->sizeHint().height();
        EXPECT_EQ(fits, height == 1100) << list->viewport()->height();
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), !fits) << height;
        EXPECT_GE(overview->height(), overview->sizeHint().height() - 1) << height;
        EXPECT_GE(list->viewport()->width(), overview->minimumSizeHint().width()) << height;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        if (height == 700) {
            EXPECT_FALSE(zktest::savePicture(&window(), QStringLiteral("views/screen-fit/window-700")).isEmpty());
        }
    }
}

} // namespace
