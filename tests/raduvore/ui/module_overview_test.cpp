// The module boxes: layout in two columns, colour and state by the routing, a click opens the module.

#include "raduvore/model/module.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/ui/moduleoverview.h"

#include "pictures.h"
#include "qtprint.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

// Builds the expected style sheet for one colour. The CMU check below spells the sheet out in
// full, so a mistake in this helper can't go unnoticed.
QString gradient(const QString &colour)
{
    return QStringLiteral("* {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, "
                          "stop: 0.3 ") +
           colour + QStringLiteral(", stop: 0.7 ") + colour +
           QStringLiteral(", stop: 1 #000000);} QLabel {background-color: transparent;}");
}

ModuleView *box(ModuleOverview &overview, const std::string &name)
{
    // Searches all levels below the overview. The result is null when no box shows the module,
    // which the check for DEC relies on.
    for (ModuleView *view : overview.findChildren<ModuleView *>()) {
        if (view->getModule()->getName() == name)
            return view;
    }
    return nullptr;
}

void refresh(views_test::RecordingMainWindow &window, ModuleOverview &overview)
{
    // The routing is computed from the configuration as it stands now, so call this after a change
    // to see it in the boxes. The object lives only until this function returns; the boxes must
    // use it during the signal.
    AllConnections connections(window.chipConfig());
    Q_EMIT overview.styleColor(&connections);
}

// Module names by grid cell, row by row, "-" for an empty cell.
std::string cells(ModuleOverview &overview, int rows)
{
    auto *grid = qobject_cast<QGridLayout *>(overview.layout());
    QStringList names;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 2; ++column) {
            // A cell without an item, or with a widget that is no module box, becomes a dash, so
            // the text has two entries for each row asked for.
            QLayoutItem *item = grid->itemAtPosition(row, column);
            auto *view = item ? qobject_cast<ModuleView *>(item->widget()) : nullptr;
            names << (view ? QString::fromStdString(view->getModule()->getName()) : QStringLiteral("-"));
        }
    }
    return names.join(QLatin1Char(' ')).toStdString();
}

TEST(ModuleOverview, FillsTheFirstColumnFirstAndLeavesOutDec)
{
    views_test::RecordingMainWindow seven(views_catalogue::part(views_catalogue::fullPart));
    ModuleOverview overviewOfSeven(&seven);
    // Read down the columns, the first holds CMU, DBG, GPIO and I2C0, the second TIMER0, USART0
    // and WDOG. With seven modules the odd one goes to the first column. The fifth row is asked
    // for to show that nothing lies below.
    EXPECT_EQ(cells(overviewOfSeven, 5), "CMU TIMER0 DBG USART0 GPIO WDOG I2C0 - - -");
    // Counts boxes outside the grid cells too, so none may be left over.
    EXPECT_EQ(overviewOfSeven.findChildren<ModuleView *>().size(), 7);

    views_test::RecordingMainWindow six(views_catalogue::part(views_catalogue::sixPart));
    ModuleOverview overviewOfSix(&six);
    // Six modules split evenly into three and three, again in alphabetical order down each column.
    EXPECT_EQ(cells(overviewOfSix, 4), "CMU TIMER0 DBG USART0 GPIO WDOG - -");
    EXPECT_EQ(box(overviewOfSix, "DEC"), nullptr);
}

TEST(ModuleOverview, ColourAndStateFollowTheRouting)
{
    views_test::RecordingMainWindow window(views_catalogue::part(views_catalogue::fullPart));
    ModuleOverview overview(&window);
    // These pointers are used through all the refreshes below: a refresh restyles the existing
    // boxes and doesn't replace them.
    ModuleView *cmu = box(overview, "CMU");
    ModuleView *usart = box(overview, "USART0");
    ModuleView *timer = box(overview, "TIMER0");
    ModuleView *dbg = box(overview, "DBG");
    // Nothing before the first refresh.
    EXPECT_EQ(usart->styleSheet(), QString());
    EXPECT_EQ(usart->stateLabelWidget()->text(), QString());

    refresh(window, overview);
    // No enable flag: the ok colour and no state; the first as the whole text.
    EXPECT_EQ(cmu->styleSheet(),
              QStringLiteral("* {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, "
                             "stop: 0.3 #c1d72e, stop: 0.7 #c1d72e, stop: 1 #000000);} QLabel {background-color: "
                             "transparent;}"));
    EXPECT_EQ(cmu->stateLabelWidget()->text(), QString());
    EXPECT_EQ(usart->styleSheet(), gradient(QStringLiteral("#c0c0c0")));
    EXPECT_EQ(usart->stateLabelWidget()->text(), QStringLiteral("Disabled"));
    // DBG is enabled without any setup by the test.
    EXPECT_EQ(dbg->styleSheet(), gradient(QStringLiteral("#c1d72e")));
    EXPECT_EQ(dbg->stateLabelWidget()->text(), QStringLiteral("Enabled"));

    ChipConfig *config = window.chipConfig();
    // Setting the model alone doesn't touch the boxes; they follow with the refresh.
    config->getModuleConfig("USART0")->setEnabled(true);
    refresh(window, overview);
    EXPECT_EQ(usart->styleSheet(), gradient(QStringLiteral("#c1d72e")));
    EXPECT_EQ(usart->stateLabelWidget()->text(), QStringLiteral("Enabled"));

    // TX and CC0 share PA0.
    config->getModuleConfig("TIMER0")->setEnabled(true);
    refresh(window, overview);
    // A shared pin colours both modules involved. The state label stays at Enabled, since it
    // follows the enable flag and not the conflict.
    EXPECT_EQ(usart->styleSheet(), gradient(QStringLiteral("#ff0000")));
    EXPECT_EQ(timer->styleSheet(), gradient(QStringLiteral("#ff0000")));
    EXPECT_EQ(usart->stateLabelWidget()->text(), QStringLiteral("Enabled"));
    overview.resize(overview.sizeHint());
    zktest::savePicture(&overview, QStringLiteral("views/module-overview"));

    config->getModuleConfig("TIMER0")->setEnabled(false);
    // With TIMER0 off, PA0 belongs to USART0 alone, so its conflict colour goes although USART0
    // itself was not changed.
    refresh(window, overview);
    EXPECT_EQ(usart->styleSheet(), gradient(QStringLiteral("#c1d72e")));
    EXPECT_EQ(timer->styleSheet(), gradient(QStringLiteral("#c0c0c0")));
    EXPECT_EQ(timer->stateLabelWidget()->text(), QStringLiteral("Disabled"));
}

TEST(ModuleOverview, EitherButtonOpensTheModule)
{
    views_test::RecordingMainWindow window(views_catalogue::part(views_catalogue::fullPart));
    ModuleOverview overview(&window);
    // The click goes straight to the box, so the overview needn't be shown.
    QTest::mouseClick(box(overview, "I2C0"), Qt::LeftButton);
    QTest::mouseClick(box(overview, "WDOG"), Qt::RightButton);
    EXPECT_EQ(window.m_log, (QStringList{"showModuleConfig I2C0", "showModuleConfig WDOG"}));
}

} // namespace
