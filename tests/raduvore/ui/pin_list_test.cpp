/*
 * Checks the table that lists a part's GPIO pins port by port, with their package numbers, state
 * selectors and connected signals. Each test opens the view over a recording window and reads the
 * table back by row and column through its grid layout, so the expected row numbers depend on one
 * header row standing before each port. Refreshes hand styleColor() a new connection snapshot, and
 * must keep scroll position, rows and selectors. Tests that scroll first show the view and process
 * events, because the scroll range depends on a finished layout.
 */
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/pinconfigstatedropdown.h"

#include "pictures.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

// Looks the table up afresh on each call, through the scroll area's content widget, so callers
// hold no layout pointer across a refresh.
QGridLayout *grid(AllPinConfigView &view)
{
    return qobject_cast<QGridLayout *>(view.findChild<QScrollArea *>()->widget()->layout());
}

// The bracketed results keep a missing cell apart from an empty label, which gives "". A label
// spanning several columns is found at each place it covers.
QString cell(AllPinConfigView &view, int row, int column)
{
    QLayoutItem *item = grid(view)->itemAtPosition(row, column);
    if (!item)
        return "<none>";
    if (auto *label = qobject_cast<QLabel *>(item->widget()))
        return label->text();
    // A selector ends here, and so would a layout item without a widget, since qobject_cast passes
    // null through.
    return "<widget>";
}

struct PinList
{
    PinList() : window(views_catalogue::part(views_catalogue::fullPart))
    {
        // Everything goes off first, so the expected signals depend only on the two modules
        // enabled below and not on the part's defaults.
        for (ModuleConfig *moduleConfig : window.chipConfig()->getModuleConfigs())
            moduleConfig->setEnabled(false);
        window.chipConfig()->getModuleConfig("USART0")->setEnabled(true);
        window.chipConfig()->getModuleConfig("TIMER0")->setEnabled(true);
    }
    views_test::RecordingMainWindow window;
};

TEST(PinList, PortsUnderTheirHeadersWithSignals)
{
    PinList list;
    AllPinConfigView view(&list.window);
    EXPECT_EQ("quillon Zovozado Pin Configuration", view.windowTitle());
    // Ports A, B, C and D of the 13 GPIO pins, each under a header row; VDD, decoupling and reset pins have none.
    EXPECT_EQ(17, grid(view)->rowCount());
    // The gaps between headers give four pins each for ports A, B and C and one for D: 4 + 4 + 4 +
    // 1 = 13, plus four headers makes 17 rows.
    for (const int header : {0, 5, 10, 15}) {
        EXPECT_EQ("<b>Pin name</b>", cell(view, header, 1)) << header;
        EXPECT_EQ("<b>Connected signals</b>", cell(view, header, 5)) << header;
    }
    int row, column, rowSpan, columnSpan;
    // itemAtPosition() does not tell how far an item reaches, so the span is read through its
    // index. The header must cover columns 5 and 6, the links and the signal names.
    grid(view)->getItemPosition(grid(view)->indexOf(grid(view)->itemAtPosition(0, 5)->widget()), &row, &column,
                                &rowSpan, &columnSpan);
    EXPECT_EQ(2, columnSpan);
    EXPECT_EQ("PA0", cell(view, 1, 1));
    EXPECT_EQ("1", cell(view, 1, 2));
    EXPECT_EQ("<widget>", cell(view, 1, 3));
    // A shared pin keeps one row. The links are joined by markup breaks and the signals by
    // newlines, in the same order, so TIMER0 stands beside CC0 and USART0 beside TX.
    EXPECT_EQ("<a href=\"TIMER0\">TIMER0</a><br/><a href=\"USART0\">USART0</a>", cell(view, 1, 5));
    EXPECT_EQ("CC0\nTX", cell(view, 1, 6));
    EXPECT_EQ("PA2", cell(view, 3, 1));
    EXPECT_EQ("", cell(view, 3, 5));
    EXPECT_EQ("", cell(view, 3, 6));
    EXPECT_EQ("Input disabled", cell(view, 3, 4));
    EXPECT_EQ("PB0", cell(view, 6, 1));
    EXPECT_EQ("PD0", cell(view, 16, 1));
    EXPECT_EQ("16", cell(view, 16, 2));

    view.show();
    zktest::savePicture(&view, "pin_list");

    auto *links = qobject_cast<QLabel *>(grid(view)->itemAtPosition(1, 5)->widget());
    Q_EMIT links->linkActivated("USART0");
    EXPECT_EQ(QStringList{"showModuleConfig USART0"}, list.window.m_log);
}

TEST(PinList, RefreshKeepsScrollPositionAndRowCount)
{
    PinList list;
    AllPinConfigView view(&list.window);
    view.show();
    QScrollBar *bar = view.findChild<QScrollArea *>()->verticalScrollBar();
    view.resize(600, 200);
    QCoreApplication::processEvents();
    // Without a scroll range the position would be 0 before and after, and the comparison below
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int position = bar->value();
    for (int refresh = 0; refresh < 3; ++refresh) {
        AllConnections connections(list.window.chipConfig());
        view.styleColor(&connections);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(position, bar->value());
    // One row object per GPIO pin. If each of the three refreshes left its old rows behind, there
    // would be 13 + 3 * 13 = 52.
    EXPECT_EQ(13, view.findChildren<AllPinConfigViewRow *>(QString(), Qt::FindDirectChildrenOnly).size());
}

TEST(PinList, PortsSortedByPinIndexWhateverThePartsOrder)
{
    // The matrix part lists each port's pins as 10, 2, 0, 1, 3, ... with supply and reset pins between them.
    views_test::RecordingMainWindow window(views_catalogue::part(views_catalogue::matrixPart));
    AllPinConfigView view(&window);
    // Three ports of 16 pins and a header each: 3 * 17 = 51, with headers at rows 0, 17 and 34.
    ASSERT_EQ(51, grid(view)->rowCount());
    for (const int header : {0, 17, 34})
        EXPECT_EQ("<b>Pin name</b>", cell(view, header, 1)) << header;
    const struct
    {
        const char *port;
        int firstRow;
    } ports[] = {{"PA", 1}, {"PB", 18}, {"PD", 35}};
    for (const auto &port : ports) {
        for (int index = 0; index < 16; ++index)
            EXPECT_EQ(port.port + QString::number(index), cell(view, port.firstRow + index, 1)) << port.port << index;
    }
    // The package numbers still show the part's own order: PA0, in the first pin row, is pin 4,
    // while PA10, ten rows below, is pin 1.
    EXPECT_EQ("4", cell(view, 1, 2));
    EXPECT_EQ("1", cell(view, 11, 2));
}

TEST(PinList, AChosenStateSurvivesTheRefreshAtTheSameScrollPosition)
{
    views_test::RecordingMainWindow window(views_catalogue::part(views_catalogue::matrixPart));
    AllPinConfigView view(&window);
    // The main window rebuilds its views from a posted call after every reported change.
    window.m_onConfigChanged = [&] {
        // The zero timer delays the refresh until the event loop runs, after the selector's own
        // signal handling has returned. With the view as context, the call is dropped if the view
        // is destroyed first.
        QTimer::singleShot(0, &view, [&] {
            AllConnections connections(window.chipConfig());
            view.styleColor(&connections);
        });
    };
    view.resize(700, 300);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = view.findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Three quarters down is neither end, so both a jump to the top and a jump to the bottom would
    // show.
    bar->setValue(bar->maximum() * 3 / 4);
    const int position = bar->value();

    // PD13, near the end of the table.
    auto dropdown = [&] { return qobject_cast<PinConfigStateDropdown *>(grid(view)->itemAtPosition(48, 3)->widget()); };
    // Port D's pins start at row 35, so PD13 is at 35 + 13 = 48.
    ASSERT_EQ("PD13", cell(view, 48, 1));
    PinConfigStateDropdown *chosenIn = dropdown();
    // The change signal is delivered within this call, so the state is stored and reported before
    // any event is processed; the checks below see the project before the refresh.
    chosenIn->setCurrentIndex(chosenIn->findData(QStringLiteral("4-2")));
    const PinConfig *pinConfig =
        window.chipConfig()->getPinConfig(views_catalogue::pin(window.chipConfig()->getPart(), "PD13"));
    EXPECT_EQ(PinConfigState::getByKey("4-2"), pinConfig->getPinConfigState());
    EXPECT_EQ(1, window.m_configChangedCount);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Updated in place: the selector the choice was made in stays and shows it.
    ASSERT_EQ(chosenIn, dropdown());
    EXPECT_EQ(QStringLiteral("4-2"), dropdown()->currentData().toString());
    // The refresh must not report a change itself, or each report would post another refresh.
    EXPECT_EQ(1, window.m_configChangedCount);
    EXPECT_EQ(position, bar->value());
}

} // namespace
