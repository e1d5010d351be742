// The pin matrix and the pin list keep their tables on a refresh and update the cells in place. After
// any change of the project they must show exactly what the same views built afresh show.

#include "raduvore/model/module.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/matrixview.h"
#include "raduvore/ui/pinconfigstatedropdown.h"

#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace chip_config;

namespace {

QWidget *tableOf(QDialog &view) { return view.findChild<QScrollArea *>()->widget(); }

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

enum class Aspect { Content, Geometry };

// What a user sees of one widget: its place, or its kind, state, colours, tool tip and text or choice.
QString look(QWidget *widget, Aspect aspect)
{
    if (aspect == Aspect::Geometry)
        return rectText(widget->geometry());
    QStringList parts{QString::fromLatin1(widget->metaObject()->className())};
    if (widget->isHidden())
        parts << QStringLiteral("hidden");
    if (!widget->isEnabled())
        parts << QStringLiteral("disabled");
    const QPalette &palette = widget->palette();
    parts << palette.color(widget->foregroundRole()).name() + QLatin1Char('/') +
                 palette.color(widget->backgroundRole()).name();
    parts << QStringLiteral("tip ") + widget->toolTip();
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        parts << QStringLiteral("format %1, align %2").arg(label->textFormat()).arg(int(label->alignment()));
        parts << label->text();
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
        parts << QStringLiteral("current %1 of ").arg(combo->currentIndex()) + items.join(QLatin1Char(','));
    }
    return parts.join(QStringLiteral(" | "));
}

// Every place of the view's table, one line each; a matrix cell adds a line per entry.
QStringList describe(QDialog &view, Aspect aspect)
{
    QWidget *table = tableOf(view);
    auto *grid = qobject_cast<QGridLayout *>(table->layout());
    QStringList lines{aspect == Aspect::Geometry
                          ? QStringLiteral("table ") + rectText(table->rect())
                          : QStringLiteral("grid %1x%2").arg(grid->rowCount()).arg(grid->columnCount())};
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString place = QStringLiteral("(%1,%2) ").arg(row).arg(column);
            QLayoutItem *item = grid->itemAtPosition(row, column);
            if (!item || !item->widget()) {
                lines << place + (item ? QStringLiteral("not a widget") : QStringLiteral("empty"));
                continue;
            }
            int itemRow, itemColumn, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(item->widget()), &itemRow, &itemColumn, &rowSpan, &columnSpan);
            if (itemRow != row || itemColumn != column) {
                lines << place + QStringLiteral("spanned");
                continue;
            }
            lines << place + QStringLiteral("span %1x%2 ").arg(rowSpan).arg(columnSpan) + look(item->widget(), aspect);
            if (auto *cell = qobject_cast<MatrixViewCell *>(item->widget())) {
                for (MatrixViewCellEntry *entry : cell->cellEntries())
                    lines << place + QStringLiteral("  entry ") + look(entry, aspect);
            }
        }
    }
    return lines;
}

// The first differences of one aspect; none when the two tables agree.
int expectSameAspect(QDialog &kept, QDialog &fresh, Aspect aspect)
{
    const QStringList keptLines = describe(kept, aspect);
    const QStringList freshLines = describe(fresh, aspect);
    if (keptLines.size() != freshLines.size()) {
        ADD_FAILURE() << "kept " << keptLines.first().toStdString() << " with " << keptLines.size() << " lines, fresh "
                      << freshLines.first().toStdString() << " with " << freshLines.size();
        return 1;
    }
    int differences = 0;
    for (int i = 0; i < keptLines.size() && differences < 5; ++i) {
        if (keptLines[i] != freshLines[i]) {
            ++differences;
            ADD_FAILURE() << "kept:  " << keptLines[i].toStdString() << "\nfresh: " << freshLines[i].toStdString();
        }
    }
    return differences;
}

// Contents first: a wrong text also moves its neighbours, and the text says more.
void expectSameTable(QDialog &kept, QDialog &fresh)
{
    if (expectSameAspect(kept, fresh, Aspect::Content) == 0)
        expectSameAspect(kept, fresh, Aspect::Geometry);
}

void settle()
{
    // Layouts of labels whose text changed ask again from the layouts around them.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// The views of one project as the main window shows them: the matrix in both modes and the pin list.
struct Views
{
    explicit Views(IMainWindow *window) : matrix(window), enabledOnly(window), pinList(window)
    {
        enabledOnly.findChild<QComboBox *>()->setCurrentIndex(1);
        for (QDialog *view : all()) {
            view->resize(900, 700);
            view->show();
        }
        settle();
    }
    std::vector<QDialog *> all() { return {&matrix, &enabledOnly, &pinList}; }

    MatrixView matrix;
    MatrixView enabledOnly;
    AllPinConfigView pinList;
};

// The matrix part with USART1 at location 0 (TX on PA10), TIMER0 at location 0 and ADC0 on, the rest
// off but CMU and DBG; the views are open on it.
struct Project
{
    Project() : window(views_catalogue::part(views_catalogue::matrixPart))
    {
        for (ModuleConfig *moduleConfig : window.chipConfig()->getModuleConfigs())
            moduleConfig->setEnabled(false);
        for (const char *name : {"CMU", "DBG", "USART1", "TIMER0", "ADC0"})
            window.chipConfig()->getModuleConfig(name)->setEnabled(true);
        views = std::make_unique<Views>(&window);
    }
    ModuleConfig *module(const char *name) { return window.chipConfig()->getModuleConfig(name); }
    void route(const char *name, int location)
    {
        module(name)->setPinConfiguration(module(name)->getModule()->getPinConfiguration(location));
    }
    void routeSignal(const char *name, const char *signal, bool on)
    {
        module(name)->setSignalEnabled(module(name)->getModule()->getSignal(signal), on);
    }
    PinConfig *pinConfig(const char *pin)
    {
        return window.chipConfig()->getPinConfig(views_catalogue::pin(window.chipConfig()->getPart(), pin));
    }
    PinConfigStateDropdown *pinListSelector(const char *pin)
    {
        for (auto *dropdown : views->pinList.findChildren<PinConfigStateDropdown *>()) {
            auto *grid = qobject_cast<QGridLayout *>(tableOf(views->pinList)->layout());
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(dropdown), &row, &column, &rowSpan, &columnSpan);
            if (qobject_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget())->text() == QLatin1String(pin))
                return dropdown;
        }
        return nullptr;
    }
    // As the main window does after a change: one snapshot to every view.
    void refresh()
    {
        AllConnections connections(window.chipConfig());
        for (QDialog *view : views->all())
            QMetaObject::invokeMethod(view, "styleColor", Q_ARG(AllConnections *, &connections));
        settle();
    }

    views_test::RecordingMainWindow window;
    std::unique_ptr<Views> views;
};

struct Change
{
    const char *name;
    // Each step is followed by a refresh.
    std::vector<std::function<void(Project &)>> steps;
};

void PrintTo(const Change &change, std::ostream *os) { *os << change.name; }

const Change changes[] = {
    {"move USART1 to location 2", {[](Project &p) { p.route("USART1", 2); }}},
    {"route USART1's CS", {[](Project &p) { p.routeSignal("USART1", "CS", true); }}},
    {"unroute USART1's TX", {[](Project &p) { p.routeSignal("USART1", "TX", false); }}},
    // Its CC0 shares PA10 with USART1's TX: both red there.
    {"TIMER0 to location 1", {[](Project &p) { p.route("TIMER0", 1); }}},
    {"a shared pin freed again", {[](Project &p) { p.route("TIMER0", 1); }, [](Project &p) { p.route("TIMER0", 0); }}},
    {"disable TIMER0", {[](Project &p) { p.module("TIMER0")->setEnabled(false); }}},
    {"enable LCD and LETIMER0", {[](Project &p) {
         p.module("LCD")->setEnabled(true);
         p.module("LETIMER0")->setEnabled(true);
     }}},
    {"a pin state set in a pin dialog",
     {[](Project &p) { p.pinConfig("PD13")->setPinConfigState(PinConfigState::getByKey("4-2")); }}},
    {"a pin state chosen in the pin list", {[](Project &p) {
         PinConfigStateDropdown *selector = p.pinListSelector("PA4");
         ASSERT_NE(nullptr, selector);
         selector->setCurrentIndex(selector->findData(QStringLiteral("4-2")));
         ASSERT_EQ(PinConfigState::getByKey("4-2"), p.pinConfig("PA4")->getPinConfigState());
     }}},
    {"a pin state back to the default",
     {[](Project &p) { p.pinConfig("PA10")->setPinConfigState(PinConfigState::getByKey("4-2")); },
      [](Project &p) { p.pinConfig("PA10")->setPinConfigState(nullptr); }}},
    {"every change in turn",
     {[](Project &p) { p.route("USART1", 2); }, [](Project &p) { p.routeSignal("USART1", "CS", true); },
      [](Project &p) { p.route("TIMER0", 1); }, [](Project &p) { p.routeSignal("USART1", "TX", false); },
      [](Project &p) { p.module("LCD")->setEnabled(true); },
      [](Project &p) { p.pinConfig("PD13")->setPinConfigState(PinConfigState::getByKey("4-2")); },
      [](Project &p) { p.module("USART1")->setEnabled(false); }, [](Project &p) { p.route("TIMER0", 3); },
      [](Project &p) { p.pinConfig("PD13")->setPinConfigState(nullptr); }}},
};

class RefreshInPlace : public testing::TestWithParam<Change>
{};

TEST_P(RefreshInPlace, ShowsWhatAFreshBuildShows)
{
    Project project;
    QWidget *matrixTable = tableOf(project.views->matrix);
    QWidget *pinListTable = tableOf(project.views->pinList);
    for (const auto &step : GetParam().steps) {
        step(project);
        project.refresh();
    }
    // What is compared is the in-place update: neither table was built anew.
    EXPECT_EQ(matrixTable, tableOf(project.views->matrix));
    EXPECT_EQ(pinListTable, tableOf(project.views->pinList));

    Views fresh(&project.window);
    {
        SCOPED_TRACE("matrix, all modules and signals");
        expectSameTable(project.views->matrix, fresh.matrix);
    }
    {
        SCOPED_TRACE("matrix, only enabled modules and signals");
        expectSameTable(project.views->enabledOnly, fresh.enabledOnly);
    }
    {
        SCOPED_TRACE("pin list");
        expectSameTable(project.views->pinList, fresh.pinList);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, RefreshInPlace, testing::ValuesIn(changes),
                         [](const testing::TestParamInfo<Change> &paramInfo) {
                             std::string name;
                             for (const char *c = paramInfo.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(RefreshInPlace, EveryRefreshReportsSignalsOnPinsWithoutARow)
{
    Project project;
    // UART0's location 2 puts TX on the reset pin: the all-modules matrix reports it on every refresh, the
    // only-enabled one leaves the switched-off UART0 out.
    testing::internal::CaptureStdout();
    project.refresh();
    project.refresh();
    EXPECT_EQ("Trying to use partPin RESETn for UART0\nTrying to use partPin RESETn for UART0\n",
              testing::internal::GetCapturedStdout());
}

} // namespace
