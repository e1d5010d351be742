/*
 * Builds pin matrices over a recording main window and checks the table's cells, its display modes
 * and its paper and PDF output. Matrix sets up which modules are on and at which location; the
 * view draws that state when it is built and again on refresh. The helpers read the grid back as
 * text, so that expectations are written as pin, column and entries. The output tests click the
 * real buttons with dialog answers prepared beforehand, then inspect the files written and the
 * errors the window logged.
 */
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
#include "screensize.h"
#include "viewfiles.h"
#include "views_catalogue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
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

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace chip_config;

namespace {

// The matrix part with every module off but those enabled here, at the given locations.
struct Matrix
{
    // Every module is switched off first, so that only the listed ones count as routed, whatever
    // the part enables by default.
    explicit Matrix(std::initializer_list<std::pair<const char *, int>> enabled) :
        window(views_catalogue::part(views_catalogue::matrixPart))
    {
        for (ModuleConfig *moduleConfig : window.chipConfig()->getModuleConfigs())
            moduleConfig->setEnabled(false);
        for (const auto &module : enabled)
            enable(module.first, module.second);
    }
    // This changes only the configuration. A view that already exists shows the change after
    // refresh.
    void enable(const char *name, int location)
    {
        ModuleConfig *moduleConfig = window.chipConfig()->getModuleConfig(name);
        moduleConfig->setEnabled(true);
        moduleConfig->setPinConfiguration(moduleConfig->getModule()->getPinConfiguration(location));
    }
    void refresh(MatrixView &view)
    {
        // The connections are worked out afresh from the present configuration and live only for
        // this call.
        AllConnections connections(window.chipConfig());
        view.styleColor(&connections);
    }
    // The views are given this window's address, so a Matrix has to be declared before its view
    // and outlive it.
    views_test::RecordingMainWindow window;
};

// Looked up again on each call, so that it finds the present table. Tests also compare the pointer
// before and after an action to see that the table was not replaced.
QWidget *tableWidget(MatrixView &view) { return view.findChild<QScrollArea *>()->widget(); }

QGridLayout *grid(MatrixView &view) { return qobject_cast<QGridLayout *>(tableWidget(view)->layout()); }

// The two markers keep an empty place and a widget that is no label apart from real texts, so that
// a wrong layout shows up in the failure message.
QString labelAt(MatrixView &view, int row, int column)
{
    QLayoutItem *item = grid(view)->itemAtPosition(row, column);
    if (!item)
        return QStringLiteral("<none>");
    auto *label = qobject_cast<QLabel *>(item->widget());
    return label ? label->text() : QStringLiteral("<widget>");
}

// The texts keep their bold tags, and the position in the list is the grid column, which entries
// relies on.
QStringList headers(MatrixView &view)
{
    QStringList texts;
    for (int column = 0; column < grid(view)->columnCount(); ++column)
        texts << labelAt(view, 0, column);
    return texts;
}

// Row 0 holds the headers and column 1 the pin names. The result is -1 for a pin without a row.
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

// One expected cell: the entry texts in the order in which the cell holds them.
struct CellCase
{
    const char *pin;
    const char *column;
    QStringList texts;
};

// GoogleTest finds this function by argument type, so a failure names the pin and the column
// instead of dumping bytes.
void PrintTo(const CellCase &c, std::ostream *os) { *os << c.pin << " / " << c.column; }

void expectCells(MatrixView &view, const std::vector<CellCase> &cases)
{
    // The checks are not fatal, so one run reports every cell that differs.
    for (const CellCase &c : cases)
        EXPECT_EQ(c.texts, entries(view, QString::fromLatin1(c.pin), QString::fromLatin1(c.column)))
            << testing::PrintToString(c);
}

TEST(MatrixView, RowsInPartOrderAndColumnsByCategory)
{
    Matrix matrix({{"USART1", 2}, {"PRS", 0}, {"ADC0", 0}});
    // Large enough for the matrix's first size.
    zktest::ScreenSize screen(QSize(1920, 1200));
    // Only the construction is captured, since that is when the message about the reset pin is
    // printed.
    testing::internal::CaptureStdout();
    MatrixView view(&matrix.window);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("quillon Zovozado Pin Matrix", view.windowTitle());
    EXPECT_EQ(QSize(1150, 1000), view.size());
    EXPECT_EQ(allColumns, headers(view));
    // The 48 GPIO pins in the part's own order; VDD, VSS, reset and decoupling pins get no row.
    EXPECT_EQ(49, grid(view)->rowCount());
    // The first column shows the number of the pin on the part, not that of the row: row 3 has pin
    // 4 and row 48 has pin 54.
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

    // An entry is the signal's name and the locations that put it on this pin, joined by slashes.
    // The name and the current location are bold only where the signal is routed now: US1_TX
    // reaches PA10 at 0 and 2, and with USART1 at 2 only the 2 is bold. At PB10 the same signal
    // stays plain, as location 1 is not in use.
    expectCells(view, {
                          // Routed at 2 of the locations 0 and 2 on this pin; 1 is on another pin.
                          {"PA10", "Communication", {"<b>US1_TX #</b>0/<b>2</b>"}},
                          {"PA10", "Timers", {"TIMER0_CC0 #1"}},
                          {"PA10", "GPIO", {"GPIO_PA10"}},
                          {"PA10", "Analog", none()},
                          {"PB10", "Communication", {"UART0_RX #1", "US1_TX #1"}},
                          {"PB9", "Communication", {"UART0_TX #1"}},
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

TEST(MatrixView, SignalsSharingARoutedPinAreRedThere)
{
    // USART1 starts alone, so the first check shows the entry in bold without red before a second
    // signal joins it.
    Matrix matrix({{"USART1", 2}});
    MatrixView view(&matrix.window);
    EXPECT_EQ(QStringList{"<b>US1_TX #</b>0/<b>2</b>"}, entries(view, "PA10", "Communication"));
    // TIMER0's location 1 puts CC0 on PA10 beside US1_TX; a collection between the builds frees nothing in use.
    matrix.enable("TIMER0", 1);
    // A forced collection would reclaim objects that the view still needs but holds where the
    // collector cannot find them, and the refresh would then work on freed memory.
    GC_gcollect();
    matrix.refresh(view);
    // Red marks just the routed signals that meet on one pin. GPIO_PA10 on the same pin stays
    // plain, and TIMER0_CC1, alone on PA11, is bold but not red.
    expectCells(view, {
                          {"PA10", "Communication", {"<font color=\"red\"><b>US1_TX #</b>0/<b>2</b></font>"}},
                          {"PA10", "Timers", {"<font color=\"red\"><b>TIMER0_CC0 #</b><b>1</b></font>"}},
                          {"PA10", "GPIO", {"GPIO_PA10"}},
                          {"PB10", "Communication", {"UART0_RX #1", "US1_TX #1"}},
                          {"PA0", "Timers", {"TIMER0_CC0 #0"}},
                          {"PA11", "Timers", {"<b>TIMER0_CC1 #</b><b>1</b>"}},
                      });
    // Switched off again, USART1 shows no bold at all.
    matrix.window.chipConfig()->getModuleConfig("USART1")->setEnabled(false);
    matrix.refresh(view);
    EXPECT_EQ(QStringList{"US1_TX #0/2"}, entries(view, "PA10", "Communication"));
    // With one routed signal left on the pin the conflict is gone, so TIMER0_CC0 loses the red and
    // keeps the bold.
    EXPECT_EQ(QStringList{"<b>TIMER0_CC0 #</b><b>1</b>"}, entries(view, "PA10", "Timers"));
}

TEST(MatrixView, OnlyEnabledModeHidesDisabledModulesAndSignals)
{
    Matrix matrix({{"USART1", 2}, {"ADC0", 1}});
    MatrixView view(&matrix.window);
    auto *selector = view.findChild<QComboBox *>();
    ASSERT_NE(nullptr, selector);
    EXPECT_EQ((QStringList{"All modules and signals", "Only enabled modules and signals"}),
              (QStringList{selector->itemText(0), selector->itemText(1)}));
    EXPECT_EQ(0, selector->currentIndex());
    auto *form = qobject_cast<QFormLayout *>(view.layout()->itemAt(0)->layout());
    ASSERT_NE(nullptr, form);
    EXPECT_EQ("What to show:", qobject_cast<QLabel *>(form->labelForField(selector))->text());

    // Small enough to scroll both ways, scrolled to the middle after a layout pass.
    view.resize(500, 400);
    view.show();
    // The scroll ranges are known only after the layout has run.
    QCoreApplication::processEvents();
    QScrollBar *vertical = view.findChild<QScrollArea *>()->verticalScrollBar();
    QScrollBar *horizontal = view.findChild<QScrollArea *>()->horizontalScrollBar();
    // Both ranges must be above zero. Otherwise the middle would be 0, and a table that jumps back
    // to its start would pass the position checks below.
    ASSERT_GT(vertical->maximum(), 0);
    ASSERT_GT(horizontal->maximum(), 0);
    vertical->setValue(vertical->maximum() / 2);
    horizontal->setValue(horizontal->maximum() / 2);
    const int verticalPosition = vertical->value();
    const int horizontalPosition = horizontal->value();

    selector->setCurrentIndex(1);
    // The new table has to be laid out before the scroll positions are read again.
    QCoreApplication::processEvents();
    // Every column of the first build stays, also those now empty.
    EXPECT_EQ(allColumns, headers(view));
    EXPECT_EQ(49, grid(view)->rowCount());
    // The mode filters by signal, not by location: US1_TX at PA10 still lists location 0, while
    // UART0_RX disappears from PB10 beside it.
    expectCells(view, {
                          // Enabled signals keep every candidate location.
                          {"PA10", "Communication", {"<b>US1_TX #</b>0/<b>2</b>"}},
                          {"PB10", "Communication", {"US1_TX #1"}},
                          {"PA5", "Communication", {"<b>US1_RX #</b><b>2</b>"}},
                          {"PB11", "ADC", {"<b>ADC0_TRIG #</b><b>1</b>"}},
                          {"PD4", "ADC", {"ADC0_TRIG #0"}},
                          {"PD2", "Analog", {"<b>ADC0_CH0</b>"}},
                          // CS is off by default, CLK has no pin at location 2; other modules are off.
                          {"PA4", "Communication", none()},
                          {"PA6", "Communication", none()},
                          {"PA3", "Communication", none()},
                          {"PD0", "Analog", none()},
                          {"PA10", "Timers", none()},
                          {"PA10", "GPIO", none()},
                          {"PD11", "LCD", none()},
                      });
    EXPECT_EQ(verticalPosition, vertical->value());
    EXPECT_EQ(horizontalPosition, horizontal->value());

    selector->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // These entries belong to signals that are off, so their return shows that the full view was
    // built again.
    EXPECT_EQ(QStringList{"ACMP0_CH0"}, entries(view, "PD0", "Analog"));
    EXPECT_EQ((QStringList{"UART0_RX #0", "US1_CS #2"}), entries(view, "PA6", "Communication"));
    EXPECT_EQ(QStringList{"TIMER0_CC0 #1"}, entries(view, "PA10", "Timers"));
    EXPECT_EQ(verticalPosition, vertical->value());
    EXPECT_EQ(horizontalPosition, horizontal->value());

    // A refresh keeps both positions too.
    matrix.refresh(view);
    QCoreApplication::processEvents();
    EXPECT_EQ(verticalPosition, vertical->value());
    EXPECT_EQ(horizontalPosition, horizontal->value());

    // The window is enlarged and scrolled back to the top left, so that the picture starts at the
    // first row and column.
    view.resize(1150, 1000);
    selector->setCurrentIndex(1);
    vertical->setValue(0);
    horizontal->setValue(0);
    QCoreApplication::processEvents();
    zktest::savePicture(&view, QStringLiteral("views/matrix-only-enabled"));
}

TEST(MatrixView, AnUnknownModeIndexChangesNothing)
{
    Matrix matrix({{"USART1", 2}});
    MatrixView view(&matrix.window);
    QWidget *table = tableWidget(view);
    testing::internal::CaptureStderr();
    // The slot is called by name with an index for which the selector has no entry. invokeMethod
    // returns false when there is no such slot, so a renamed slot fails here and not in the
    // message check.
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "modeSelectorChanged", Q_ARG(int, 2)));
    EXPECT_EQ("Unknown choice for MatrixView modeSelector: 2\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(table, tableWidget(view));
    // US1_CS is off and would vanish in the other mode, so seeing it proves that the full view is
    // still in place.
    EXPECT_EQ(QStringList{"US1_CS #0"}, entries(view, "PA4", "Communication"));
}

TEST(MatrixView, AProjectWhoseRoutingCannotBeReadKeepsTheMode)
{
    Matrix matrix({{"USART1", 2}});
    MatrixView view(&matrix.window);
    QWidget *table = tableWidget(view);
    // A location value the module does not have, as a damaged project file could hold.
    ModuleConfig *usart = matrix.window.chipConfig()->getModuleConfig("USART1");
    // The object is made directly, because it has to carry a location that the module does not
    // list.
    usart->setPinConfiguration(new PinConfiguration(usart->getModule(), 7));
    auto *selector = view.findChild<QComboBox *>();
    selector->setCurrentIndex(1);
    // The failed change has to be undone in the selector too, or it would name a mode that the
    // table does not show. The table is the same widget as before, and the one log entry holds the
    // message and the details, split by a bar.
    EXPECT_EQ(0, selector->currentIndex());
    EXPECT_EQ(table, tableWidget(view));
    ASSERT_EQ(1, matrix.window.m_log.size());
    EXPECT_EQ("showError The pin matrix could not be shown. | IllegalArgumentException: No PinConfiguration with "
              "location value 7 for module USART1",
              matrix.window.m_log[0]);
}

// ---- printing and PDF export -----------------------------------------------------------------------

using views_test::fileContents;
using views_test::folderEntries;

// Shortens the calls below, which press the view's own buttons by their text.
QPushButton *button(QWidget *view, const QString &text) { return views_test::findButton(view, text); }

// Reads the count from the output of pdfinfo, where a line such as "Pages: 3" gives 3. Without
// that line the result is -1, which matches no real page count.
int pdfPages(const QString &file)
{
    const QString info = QString::fromUtf8(zktest::runProgram(QStringLiteral("pdfinfo"), {file}).out);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(info);
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// The metrics of the printer the matrix prints on, as the program creates it.
struct PageMetrics
{
    PageMetrics()
    {
        QPrinter printer(QPrinter::ScreenResolution);
        // The output format is set before the metrics are read, as it selects the print engine
        // that supplies them.
        printer.setOutputFormat(QPrinter::PdfFormat);
        width = printer.width();
        height = printer.height();
        resolution = printer.resolution();
        // The paper is the whole sheet and the page its printable part, both in device pixels. The
        // distance between their corners is the margin that the comparison with the rendered pages
        // needs.
        paper = printer.paperRect(QPrinter::DevicePixel).toRect();
        page = printer.pageRect(QPrinter::DevicePixel).toRect();
    }
    int width, height, resolution;
    QRect paper, page;
};

// Gives each output test an empty folder and a shown matrix with three modules on.
struct MatrixOutput : testing::Test
{
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is exported to an
        // unusable path.
        ASSERT_TRUE(folder.isValid());
        matrix.window.m_directory = folder.path();
        view.show();
        // The layout must be done before a test compares the table's size with a page.
        QCoreApplication::processEvents();
    }
    QString path(const QString &name) const { return folder.filePath(name); }

    // The order matters: the view is built on the matrix's window, and members are destroyed in
    // reverse, so the view goes before the window it points to.
    QTemporaryDir folder;
    Matrix matrix{{"USART1", 2}, {"TIMER0", 1}, {"LCD", 0}};
    MatrixView view{&matrix.window};
};

TEST_F(MatrixOutput, PdfPagesAreBandsOfTheUnscaledTable)
{
    zktest::SeenFileDialog seen;
    // The answer is prepared before the click because the dialog opens and closes within it. The
    // typed name has no suffix, so the file is expected with .pdf added.
    zktest::answerNextFileDialog(path(QStringLiteral("matrix")), &seen);
    button(&view, QStringLiteral("PDF"))->click();
    EXPECT_EQ(QStringLiteral("Export Matrix as PDF"), seen.title);
    // Both sides are made canonical, since the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(folder.path()).canonicalPath(), QDir(seen.directory).canonicalPath());
    EXPECT_EQ(QStringList{"*.pdf"}, seen.nameFilters);
    EXPECT_TRUE(matrix.window.m_log.isEmpty()) << matrix.window.m_log.join(QLatin1Char('\n')).toStdString();
    const QString pdf = path(QStringLiteral("matrix.pdf"));
    ASSERT_EQ(QStringList{"matrix.pdf"}, folderEntries(folder.path()));

    const PageMetrics page;
    QWidget *table = tableWidget(view);
    // The fixture's matrix is taller and wider than a page.
    ASSERT_GT(table->height(), page.height);
    ASSERT_GT(table->width(), page.width);
    // A partly filled last page counts: a table 2500 high on pages 1000 high needs 3.
    const int pages = int(std::ceil(double(table->height()) / page.height));
    ASSERT_EQ(pages, pdfPages(pdf));

    // Rendered at the printer's resolution, one pixel of a page is one pixel of the table: each page shows the
    // next band of the table from the top left of its printable area, unscaled and cut at the page's edge.
    const QString prefix = path(QStringLiteral("page"));
    ASSERT_EQ(0, zktest::runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                                 QString::number(page.resolution), pdf, prefix})
                     .exitCode);
    // pdftoppm numbers its files, and sorting by name puts them in page order.
    const QStringList rendered = QDir(folder.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages, rendered.size());
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        const QImage image = QImage(folder.filePath(rendered[p])).convertToFormat(QImage::Format_RGB32);
        EXPECT_NEAR(page.paper.width(), image.width(), 2);
        EXPECT_NEAR(page.paper.height(), image.height(), 2);
        const int bandTop = p * page.height;
        // The last band is only as high as what is left: for a height of 2500 and pages of 1000,
        // page index 2 starts at 2000 and takes min(1000, 500) = 500 rows.
        const QImage band =
            table->grab(QRect(0, bandTop, table->width(), std::min(page.height, table->height() - bandTop)))
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        // The rendered image shows the whole sheet, so the table starts at the margin and not at
        // the image's corner.
        const QPoint origin = page.page.topLeft() - page.paper.topLeft();
        // Only the part present in both images is compared. The 1 taken off keeps the search one
        // pixel to the right and below inside the image.
        const int width = std::min(band.width(), image.width() - origin.x() - 1);
        const int height = std::min(band.height(), image.height() - origin.y() - 1);
        // Makes sure that the comparison spans the printable width and does not pass on a narrow
        // strip.
        EXPECT_GT(width, page.width - 2);
        // The PDF's page size in whole points scales the rendering a little, so a pixel of the table matches
        // when one within a pixel of its place on the page does, and each block of rows is compared at the
        // height where it matches best.
        int compared = 0, different = 0, dark = 0;
        // Rows are taken in blocks of 50, starting at 2 and ending 2 before the end, because the
        // block shift and the neighbour search can each move one row up or down.
        for (int top = 2; top < height - 2; top += 50) {
            const int bottom = std::min(top + 50, height - 2);
            // -1 means that no shift has been counted yet, so the first count is taken as it is.
            int fewest = -1;
            for (int dy = -1; dy <= 1; ++dy) {
                int count = 0;
                for (int y = top; y < bottom; ++y) {
                    // The cast is valid because both images were converted to a format with 32
                    // bits per pixel.
                    const auto *drawn = reinterpret_cast<const QRgb *>(band.constScanLine(y));
                    for (int x = 1; x < width - 1; ++x) {
                        bool near = false;
                        // Looks through the 3 by 3 pixels around the expected place and stops at
                        // the first whose grey value differs by 64 or less.
                        for (int ny = -1; ny <= 1 && !near; ++ny) {
                            const auto *shown =
                                reinterpret_cast<const QRgb *>(image.constScanLine(origin.y() + y + dy + ny));
                            for (int nx = -1; nx <= 1 && !near; ++nx)
                                near = std::abs(qGray(shown[origin.x() + x + nx]) - qGray(drawn[x])) <= 64;
                        }
                        // Adds one for a pixel that found no match nearby.
                        count += !near;
                    }
                }
                fewest = fewest < 0 ? count : std::min(fewest, count);
            }
            different += fewest;
            // Columns 1 to width - 2 are visited in each row, which makes width - 2 pixels.
            compared += (bottom - top) * (width - 2);
        }
        for (int y = 0; y < image.height(); ++y) {
            const auto *shown = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(shown[x]) < 128;
        }
        // Fewer than one pixel in 200 may differ: of 700000 compared, at most 3499.
        EXPECT_LT(different, compared / 200) << compared;
        // None is blank.
        EXPECT_GT(dark, 1000);
        zktest::savePicture(image, QStringLiteral("views/matrix-pdf-page-%1").arg(p + 1));
    }
}

// The suffix is added only to a name that has none. Other names are kept as typed, so c.txt is
// written under that name and still holds a PDF.
TEST_F(MatrixOutput, PdfNamesAndCancel)
{
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {{"a", "a.pdf"}, {"b.PDF", "b.PDF"}, {"c.txt", "c.txt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        zktest::answerNextFileDialog(path(QString::fromLatin1(c.typed)));
        button(&view, QStringLiteral("PDF"))->click();
        EXPECT_TRUE(fileContents(path(QString::fromLatin1(c.written))).startsWith("%PDF"));
    }
    // A cancelled dialog must leave the folder with the three earlier files and report nothing.
    zktest::rejectNextFileDialog();
    button(&view, QStringLiteral("PDF"))->click();
    EXPECT_EQ((QStringList{"a.pdf", "b.PDF", "c.txt"}), folderEntries(folder.path()));
    EXPECT_TRUE(matrix.window.m_log.isEmpty());
}

TEST_F(MatrixOutput, APdfInAMissingFolderIsReported)
{
    const QString target = path(QStringLiteral("missing/matrix.pdf"));
    zktest::answerNextFileDialog(target);
    button(&view, QStringLiteral("PDF"))->click();
    // The log must hold exactly this entry; the details after the bar are empty. The folder stays
    // empty too, so the missing directory is not created along the way.
    EXPECT_EQ(QStringList{QStringLiteral("showError The document could not be saved.\nCould not open file: ") + target +
                          QStringLiteral(" due to No such file or directory | ")},
              matrix.window.m_log);
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
}

TEST_F(MatrixOutput, PrintsThroughTheDialog)
{
    for (const char *text : {"Print", "PDF"})
        EXPECT_FALSE(button(&view, QString::fromLatin1(text))->icon().isNull()) << text;
    QString title;
    // The first round rejects the dialog: there must be neither a file nor an error.
    zktest::whenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        EXPECT_TRUE(qobject_cast<QPrintDialog *>(modal));
        qobject_cast<QDialog *>(modal)->reject();
    });
    button(&view, QStringLiteral("Print"))->click();
    EXPECT_EQ(QStringLiteral("Print Matrix View"), title);
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
    EXPECT_TRUE(matrix.window.m_log.isEmpty());

    const QString target = path(QStringLiteral("printed.pdf"));
    zktest::answerNextPrintDialogToPdf(target);
    button(&view, QStringLiteral("Print"))->click();
    EXPECT_TRUE(matrix.window.m_log.isEmpty()) << matrix.window.m_log.join(QLatin1Char('\n')).toStdString();
    const PageMetrics page;
    // Printing is expected to split the table into as many pages as the PDF export does.
    EXPECT_EQ(int(std::ceil(double(tableWidget(view)->height()) / page.height)), pdfPages(target));

    // The print dialog refuses a missing folder itself, so the folder goes once it has been accepted.
    const QString missing = path(QStringLiteral("missing"));
    ASSERT_TRUE(QDir().mkdir(missing));
    // The callback runs between accepting the dialog and writing the file. rmdir removes only an
    // empty directory, which this one still is at that point.
    zktest::answerNextPrintDialogToPdf(missing + QStringLiteral("/printed.pdf"), [missing] { QDir().rmdir(missing); });
    button(&view, QStringLiteral("Print"))->click();
    // The log was empty until here, so this failure is its only entry.
    EXPECT_EQ(QStringList{QStringLiteral("showError The document could not be printed.\nCould not open file: ") + missing +
                          QStringLiteral("/printed.pdf due to No such file or directory | ")},
              matrix.window.m_log);

    button(&view, QStringLiteral("Close"))->click();
    EXPECT_FALSE(view.isVisible());
}

// Run by the next test in a child process under a file-size limit: exports over ZK_EXPORT_TARGET and
// prints the stand-in's log.
TEST_F(MatrixOutput, DISABLED_ExportChild)
{
    // The disabled prefix keeps this out of normal runs, and the parent test asks for it by its
    // full name. The target comes through the environment because a test body takes no arguments.
    zktest::answerNextFileDialog(QString::fromLocal8Bit(qgetenv("ZK_EXPORT_TARGET")));
    button(&view, QStringLiteral("PDF"))->click();
    // Each entry is flushed at once and prefixed, so that the lines can be found among
    // GoogleTest's own output.
    for (const QString &entry : matrix.window.m_log)
        std::cout << "log: " << entry.toStdString() << std::endl;
}

TEST_F(MatrixOutput, AFailedWriteLeavesTheOldFileWhole)
{
    const QString target = path(QStringLiteral("matrix.pdf"));
    // This first export runs without the limit and leaves a complete file at the target, which the
    // child then tries to overwrite.
    zktest::answerNextFileDialog(target);
    button(&view, QStringLiteral("PDF"))->click();
    views_test::expectFailedExportKeepsTheFile(QStringLiteral("MatrixOutput.DISABLED_ExportChild"), target);
}

} // namespace
