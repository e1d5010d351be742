#include "raduvore/model/module.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/ui/matrixview.h"

#include "modaldriver.h"
#include "pictures.h"
#include "programrun.h"
#include "qtprint.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace chip_config;

namespace {

// The matrix part with every module off but those enabled here, at the given locations.
struct Matrix
{
    explicit Matrix(std::initializer_list<std::pair<const char *, int>> enabled) :
        window(views_catalogue::part(views_catalogue::matrixPart))
    {
        for (ModuleConfig *moduleConfig : window.chipConfig()->getModuleConfigs())
            moduleConfig->setEnabled(false);
        for (const auto &module : enabled)
            enable(module.first, module.second);
    }
    void enable(const char *name, int location)
    {
        ModuleConfig *moduleConfig = window.chipConfig()->getModuleConfig(name);
        moduleConfig->setEnabled(true);
        moduleConfig->setPinConfiguration(moduleConfig->getModule()->getPinConfiguration(location));
    }
    void refresh(MatrixView &view)
    {
        AllConnections connections(window.chipConfig());
        view.styleColor(&connections);
    }
    views_test::RecordingMainWindow window;
};

QWidget *tableWidget(MatrixView &view) { return view.findChild<QScrollArea *>()->widget(); }

QGridLayout *grid(MatrixView &view) { return qobject_cast<QGridLayout *>(tableWidget(view)->layout()); }

QString labelAt(MatrixView &view, int row, int column)
{
    QLayoutItem *item = grid(view)->itemAtPosition(row, column);
    if (!item)
        return QStringLiteral("<none>");
    auto *label = qobject_cast<QLabel *>(item->widget());
    return label ? label->text() : QStringLiteral("<widget>");
}

QStringList headers(MatrixView &view)
{
    QStringList texts;
    for (int column = 0; column < grid(view)->columnCount(); ++column)
        texts << labelAt(view, 0, column);
    return texts;
}

int rowOf(MatrixView &view, const QString &pinName)
{
    for (int row = 1; row < grid(view)->rowCount(); ++row) {
        if (labelAt(view, row, 1) == pinName)
            return row;
    }
    return -1;
}

// The entry texts of the cell of a pin (by name) and a column (by header); "<none>" without a cell.
QStringList entries(MatrixView &view, const QString &pinName, const QString &columnName)
{
    const int row = rowOf(view, pinName);
    const int column = headers(view).indexOf(QStringLiteral("<b>") + columnName + QStringLiteral("</b>"));
    if (row < 0 || column < 0)
        return {QStringLiteral("<no place ") + pinName + QStringLiteral(" ") + columnName + QStringLiteral(">")};
    QLayoutItem *item = grid(view)->itemAtPosition(row, column);
    if (!item)
        return {QStringLiteral("<none>")};
    auto *cell = qobject_cast<MatrixViewCell *>(item->widget());
    if (!cell)
        return {QStringLiteral("<not a cell>")};
    QStringList texts;
    for (const MatrixViewCellEntry *entry : cell->cellEntries())
        texts << entry->text();
    return texts;
}

QStringList none() { return {QStringLiteral("<none>")}; }

const QStringList allColumns = {"<b>Pin #</b>", "<b>Pin Name</b>", "<b>Analog</b>", "<b>Other</b>",
                                "<b>ADC</b>",   "<b>Debug</b>",    "<b>GPIO</b>",   "<b>Communication</b>",
                                "<b>LCD</b>",   "<b>Timers</b>",   "<b>PRS</b>",    "<b>TIMER1</b>"};

struct CellCase
{
    const char *pin;
    const char *column;
    QStringList texts;
};

void PrintTo(const CellCase &c, std::ostream *os) { *os << c.pin << " / " << c.column; }

void expectCells(MatrixView &view, const std::vector<CellCase> &cases)
{
    for (const CellCase &c : cases)
        EXPECT_EQ(c.texts, entries(view, QString::fromLatin1(c.pin), QString::fromLatin1(c.column)))
            << testing::PrintToString(c);
}

TEST(MatrixView, RowsInPartOrderAndColumnsByCategory)
{
    Matrix matrix({{"USART1", 2}, {"PRS", 0}, {"ADC0", 0}});
    testing::internal::CaptureStdout();
    MatrixView view(&matrix.window);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("quillon Zovozado Pin Matrix", view.windowTitle());
    EXPECT_EQ(QSize(1150, 1000), view.size());
    EXPECT_EQ(allColumns, headers(view));
    // The 48 GPIO pins in the part's own order; VDD, VSS, reset and decoupling pins get no row.
    EXPECT_EQ(49, grid(view)->rowCount());
    EXPECT_EQ("1", labelAt(view, 1, 0));
    EXPECT_EQ("PA10", labelAt(view, 1, 1));
    EXPECT_EQ("2", labelAt(view, 2, 0));
    EXPECT_EQ("PA2", labelAt(view, 2, 1));
    EXPECT_EQ("4", labelAt(view, 3, 0));
    EXPECT_EQ("PA0", labelAt(view, 3, 1));
    EXPECT_EQ("54", labelAt(view, 48, 0));
    EXPECT_EQ("PD15", labelAt(view, 48, 1));
    EXPECT_EQ(-1, rowOf(view, "RESETn"));
    // UART0's location 2 puts TX on the reset pin: reported, and no entry anywhere.
    EXPECT_EQ("Trying to use partPin RESETn for UART0\n", out);

    expectCells(view, {
                          // Routed at 2 of the locations 0 and 2 on this pin; 1 is on another pin.
                          {"PA10", "Communication", {"<b>US1_TX #</b>0/<b>2</b>"}},
                          {"PA10", "Timers", {"TIMER0_CC0 #1"}},
                          {"PA10", "GPIO", {"GPIO_PA10"}},
                          {"PA10", "Analog", none()},
                          {"PB10", "Communication", {"UART0_RX #1", "US1_TX #1"}},
                          {"PA5", "Communication", {"UART0_TX #0", "<b>US1_RX #</b><b>2</b>"}},
                          {"PA4", "Communication", {"US1_CS #0"}},
                          // CS is off by default, so not current though its module is.
                          {"PA6", "Communication", {"UART0_RX #0", "US1_CS #2"}},
                          {"PA0", "Communication", {"I2C0_SDA #0"}},
                          {"PD4", "Communication", {"LEUART0_TX #0"}},
                          {"PD4", "ADC", {"<b>ADC0_TRIG #</b><b>0</b>"}},
                          {"PB11", "ADC", {"ADC0_TRIG #1"}},
                          {"PD6", "Timers", {"LETIMER0_OUT0 #0"}},
                          {"PD6", "Other", {"ACMP0_OUT #0"}},
                          {"PA12", "Timers", {"LETIMER0_OUT0 #2", "PCNT0_S0IN #1", "TIMER0_CC2 #1"}},
                          {"PD13", "Timers", {"PCNT0_S0IN #0"}},
                          {"PA1", "Other", {"CMU_CLK0 #0"}},
                          {"PB14", "Debug", {"DBG_SWCLK #0/1"}},
                          {"PB0", "TIMER1", {"TIMER10_CC0 #0"}},
                          // Analog signals never show locations, routed or not.
                          {"PD0", "Analog", {"ACMP0_CH0"}},
                          {"PD2", "Analog", {"<b>ADC0_CH0</b>"}},
                          {"PD2", "Timers", {"TIMER0_CC1 #2"}},
                          // Modules with one location show the bare full name.
                          {"PD11", "PRS", {"<b>PRS_CH0</b>"}},
                          {"PD11", "LCD", {"LCD_COM2"}},
                          {"PD11", "GPIO", {"GPIO_PD11"}},
                      });

    view.show();
    zktest::savePicture(&view, QStringLiteral("views/matrix-all-modules"));
}

} // namespace
