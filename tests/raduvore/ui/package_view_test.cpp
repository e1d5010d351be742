// The package drawing and its pin items: placement, labels, colours, clicks, turning, zoom, printing
// and PDF export.

#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/packageview.h"
#include "raduvore/ui/pinview.h"
#include "raduvore/ui/viewcolors.h"
#include "raduvore/widgets/packagegraphicsview.h"

#include "modaldriver.h"
#include "pictures.h"
#include "programrun.h"
#include "qtprint.h"
#include "recordingmainwindow.h"
#include "viewfiles.h"
#include "views_catalogue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace chip_config;
using views_test::RecordingMainWindow;

namespace {

// Every test starts in top view and leaves it so.
struct PackageViewTest : testing::Test
{
    // topView is shared by all drawings and not kept per view, so a test that turns a drawing
    // would otherwise change how the next one starts.
    void SetUp() override { topView = true; }
    // Needed besides SetUp: a drawing that is a member of a fixture, as in ExportTest, is built
    // before SetUp runs and takes the value the test before has left.
    void TearDown() override { topView = true; }
};

using PinItemTest = PackageViewTest;

// A window and the package view built on it. The window is declared first because the view takes
// its address and must be destroyed before it.
struct Drawing
{
    explicit Drawing(const char *partName) : window(views_catalogue::part(partName)), view(&window) {}

    Part *part() { return window.chipConfig()->getPart(); }
    PartPin *pin(const std::string &name) { return views_catalogue::pin(part(), name); }
    PinView *item(const std::string &name) { return view.pinView(pin(name)); }
    ModuleConfig *module(const std::string &name) { return window.chipConfig()->getModuleConfig(name); }
    void refresh()
    {
        // Pads and labels follow changes to the configuration only when this is called. The
        // routing is computed anew each time and lives just for the call.
        AllConnections connections(window.chipConfig());
        view.styleColor(&connections);
    }

    RecordingMainWindow window;
    PackageView view;
};

QColor padColour(PinView *item) { return item->shapeItem()->brush().color(); }

// The label's rectangle in the pin item's coordinates, as drawn.
QRectF drawnRect(PinView *item, QGraphicsTextItem *label) { return label->mapRectToItem(item, label->boundingRect()); }

// The pad's own rectangle, without the pen.
QRectF padRect(PinView *item)
{
    if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(item->shapeItem()))
        return rect->rect();
    // A pad that is not a rectangle must be an ellipse, as the balls are; the result of this cast
    // is used directly.
    return qgraphicsitem_cast<QGraphicsEllipseItem *>(item->shapeItem())->rect();
}

// Label positions depend on font measurements, so they are compared with a tolerance of a
// hundredth of a unit.
bool near(double a, double b) { return std::abs(a - b) < 0.01; }

// ---- pin items --------------------------------------------------------------------------------------

struct BrushCase
{
    const char *pin;
    // The inputs of a case: USART0 enabled, TIMER0 enabled, and a state set on the pin itself. The
    // colour and the text are the expected results.
    bool usart, timer, explicitState;
    QColor colour;
    const char *signalText;
};

TEST_F(PinItemTest, PadColourAndSignalTextFollowRoutingAndState)
{
    // The cases fix the precedence of the colours. A conflict wins over an explicit state, that
    // over a routed signal, and that over an unused pin. PA0 with both modules on has the conflict
    // colour with or without a state. VDD_0 stays white whatever is set. The state never changes
    // the text.
    const BrushCase cases[] = {
        {"PA2", false, false, false, disabledColor, ""},
        {"PA1", true, false, false, okColor, "US0_RX"},
        {"PA2", false, false, true, explicitStateColor, ""},
        {"PA1", true, false, true, explicitStateColor, "US0_RX"},
        {"PA0", true, true, false, conflictColor, "TIMER0_CC0 / US0_TX"},
        {"PA0", true, true, true, conflictColor, "TIMER0_CC0 / US0_TX"},
        {"VDD_0", true, true, true, Qt::white, ""},
    };
    for (const BrushCase &c : cases) {
        SCOPED_TRACE(std::string(c.pin) + (c.usart ? " usart" : "") + (c.timer ? " timer" : "") +
                     (c.explicitState ? " state" : ""));
        // A new drawing for each case, so that no state set on a pin carries over.
        Drawing drawing(views_catalogue::fullPart);
        drawing.module("USART0")->setEnabled(c.usart);
        drawing.module("TIMER0")->setEnabled(c.timer);
        if (c.explicitState)
            drawing.window.chipConfig()
                ->getPinConfig(drawing.pin(c.pin))
                ->setPinConfigState(PinConfigState::getAll()[4]);
        drawing.refresh();
        EXPECT_EQ(padColour(drawing.item(c.pin)), c.colour);
        EXPECT_EQ(drawing.item(c.pin)->signalLabelItem()->toPlainText(), QString::fromLatin1(c.signalText));
    }
}

TEST_F(PinItemTest, BallsShowOneSignalOrMultiple)
{
    Drawing drawing(views_catalogue::bgaPart);
    drawing.module("USART0")->setEnabled(true);
    drawing.module("TIMER0")->setEnabled(true);
    drawing.refresh();
    // PA0 carries two signals, TX and CC0. A ball doesn't list them as a pad does but shows one
    // fixed word; PA1 with one signal still shows its name.
    EXPECT_EQ(drawing.item("PA0")->signalLabelItem()->toPlainText(), QStringLiteral("multiple"));
    EXPECT_EQ(drawing.item("PA1")->signalLabelItem()->toPlainText(), QStringLiteral("US0_RX"));
    EXPECT_EQ(padColour(drawing.item("PA0")), conflictColor);
    EXPECT_TRUE(qgraphicsitem_cast<QGraphicsEllipseItem *>(drawing.item("PA0")->shapeItem()));
}

TEST_F(PinItemTest, NameLabelsGivePinNameAndPortPinOrShortType)
{
    Drawing drawing(views_catalogue::fullPart);
    // The number comes first, then the port pin. Pins without a port show a short type instead:
    // VDD_0 becomes VDD, and RESETn becomes RSTn.
    EXPECT_EQ(drawing.item("PA3")->nameLabelItem()->toPlainText(), QStringLiteral("4 / PA3"));
    EXPECT_EQ(drawing.item("VDD_0")->nameLabelItem()->toPlainText(), QStringLiteral("5 / VDD"));
    EXPECT_EQ(drawing.item("PAD_DEC_0")->nameLabelItem()->toPlainText(), QStringLiteral("6 / DEC"));
    EXPECT_EQ(drawing.item("RESETn")->nameLabelItem()->toPlainText(), QStringLiteral("7 / RSTn"));
    EXPECT_TRUE(qgraphicsitem_cast<QGraphicsRectItem *>(drawing.item("PA3")->shapeItem()));
    EXPECT_EQ(drawing.item("PA3")->shapeItem()->pen(), packagePen);

    // Two centred lines on a ball.
    Drawing balls(views_catalogue::bgaPart);
    QGraphicsTextItem *ball = balls.item("PA0")->nameLabelItem();
    // A ball puts the two parts on separate lines, where a pad joins them with a slash.
    EXPECT_EQ(ball->toPlainText(), QStringLiteral("A1\nPA0"));
    EXPECT_TRUE(ball->toHtml().contains(QStringLiteral("align=\"center\""))) << ball->toHtml().toStdString();
    // Centring in a text item takes effect only once a text width is set. It must equal the drawn
    // width, or the lines would be centred in a wider or narrower space.
    EXPECT_TRUE(near(ball->textWidth(), ball->boundingRect().width()));
}

TEST_F(PinItemTest, LabelsTurnUpwardsOnTallPadsOnly)
{
    QTransform upwards;
    // Turning by 270 degrees makes the text read from bottom to top.
    upwards.rotate(270);
    const struct
    {
        const char *part;
        bool turned;
    } cases[] = {{views_catalogue::fullPart, true},
                 {views_catalogue::sixPart, false},
                 {views_catalogue::squarePart, false},
                 {views_catalogue::bgaPart, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.part);
        Drawing drawing(c.part);
        for (const char *name : {"PA0", "VDD_0", "PC1"}) {
            PinView *item = drawing.item(name);
            // An unturned label must have the plain identity transform, so it is compared with a
            // default QTransform.
            EXPECT_EQ(item->nameLabelItem()->transform(), c.turned ? upwards : QTransform()) << name;
            EXPECT_EQ(item->signalLabelItem()->transform(), c.turned ? upwards : QTransform()) << name;
            // The name's centre lies on the pad's centre, turned or not.
            const QPointF centre = drawnRect(item, item->nameLabelItem()).center();
            EXPECT_TRUE(near(centre.x(), 0) && near(centre.y(), 0)) << name;
        }
    }
}

// Where the signal label must lie for the pin's side in the current view, checked on the drawn rectangles.
void expectLabelBesidePad(PinView *item)
{
    // The label is measured after its rotation, so the four sides below mean the sides as seen on
    // the drawing.
    const QRectF l = drawnRect(item, item->signalLabelItem());
    const QRectF s = padRect(item);
    Pin::LocationType side = item->getPartPin()->getPin()->getLocationType();
    // The side is stored as seen from the top. The bottom view mirrors left and right but leaves
    // top and bottom. The second test must be an else: two separate ones would turn LEFT into
    // RIGHT and back again.
    if (side == Pin::LEFT && !topView)
        side = Pin::RIGHT;
    else if (side == Pin::RIGHT && !topView)
        side = Pin::LEFT;
    const std::string name = item->getPartPin()->getName();
    switch (side) {
    // For a left pin the label's right edge lies 20 units outside the pad's left edge, and both
    // are centred on the same height. If the pad starts at -30, the label ends at -50.
    case Pin::LEFT: EXPECT_TRUE(near(l.right(), s.left() - 20) && near(l.center().y(), 0)) << name; break;
    case Pin::RIGHT: EXPECT_TRUE(near(l.left(), s.right() + 20) && near(l.center().y(), 0)) << name; break;
    case Pin::TOP: EXPECT_TRUE(near(l.bottom(), s.top() - 20) && near(l.center().x(), 0)) << name; break;
    default: // BOTTOM and BGA
        EXPECT_TRUE(near(l.top(), s.bottom() + 20) && near(l.center().x(), 0)) << name;
        break;
    }
}

TEST_F(PinItemTest, SignalLabelLiesTwentyUnitsBesideThePadOnItsSide)
{
    for (const char *partName :
         {views_catalogue::fullPart, views_catalogue::sixPart, views_catalogue::squarePart, views_catalogue::bgaPart}) {
        SCOPED_TRACE(partName);
        Drawing drawing(partName);
        // Signals on the left (USART0), right (DBG) and top (I2C0) sides.
        drawing.module("USART0")->setEnabled(true);
        // Compared as a string, since two character pointers would compare addresses. The
        // six-module part has no I2C0 to enable.
        if (partName != std::string(views_catalogue::sixPart))
            drawing.module("I2C0")->setEnabled(true);
        drawing.refresh();
        // The first round checks the top view, the second the bottom view. The turn at the end of
        // the second restores the top view for the next part.
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(topView ? "top view" : "bottom view");
            // Pins without a signal are checked as well: an empty label still has a rectangle and
            // must lie in the right place.
            for (PartPin *partPin : drawing.part()->getPartPins())
                expectLabelBesidePad(drawing.view.pinView(partPin));
            // No refresh follows, so turning alone has to move the labels to the other side.
            drawing.view.doTurn();
        }
    }
}

TEST_F(PinItemTest, TheSameTextDoesNotMoveTheLabel)
{
    Drawing drawing(views_catalogue::fullPart);
    drawing.module("USART0")->setEnabled(true);
    drawing.refresh();
    QGraphicsTextItem *label = drawing.item("PA1")->signalLabelItem();
    // Moved by hand: only a new text places it again.
    label->setPos(label->pos() + QPointF(5, 5));
    const QPointF moved = label->pos();
    drawing.refresh();
    EXPECT_EQ(label->pos(), moved);

    drawing.module("USART0")->setEnabled(false);
    // Switching USART0 off empties the text. That counts as a new text, so the label is placed
    // again and loses the offset.
    drawing.refresh();
    EXPECT_EQ(label->toPlainText(), QString());
    EXPECT_NE(label->pos(), moved);
}

// Sends a click straight to the scene, without a view or a visible window.
void press(QGraphicsScene *scene, QPointF scenePos, Qt::MouseButton button)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setScenePos(scenePos);
    event.setButton(button);
    event.setButtons(button);
    QApplication::sendEvent(scene, &event);
    // The release is needed: an item that accepts the press grabs the mouse, and until it lets go
    // the next press would go to that item instead of the one under the position.
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setScenePos(scenePos);
    release.setButton(button);
    QApplication::sendEvent(scene, &release);
}

TEST_F(PinItemTest, EitherButtonOnPadOrLabelOpensThePin)
{
    Drawing drawing(views_catalogue::squarePart);
    drawing.module("USART0")->setEnabled(true);
    drawing.refresh();
    QGraphicsScene *scene = drawing.view.graphicsScene();
    PinView *pa1 = drawing.item("PA1");
    PinView *pc1 = drawing.item("PC1");
    // The item's scene position is the centre of its pad.
    press(scene, pa1->scenePos(), Qt::LeftButton);
    // The label's centre is taken in the pin item's coordinates and then mapped to the scene, so
    // the press hits the label outside the pad.
    press(scene, pa1->mapToScene(drawnRect(pa1, pa1->signalLabelItem()).center()), Qt::RightButton);
    press(scene, pc1->mapToScene(drawnRect(pc1, pc1->nameLabelItem()).center()), Qt::RightButton);
    // The middle of the package and a point outside it.
    press(scene, QPointF(0, 0), Qt::LeftButton);
    press(scene, QPointF(5000, 5000), Qt::RightButton);
    // The two presses beside the pins leave no entry.
    EXPECT_EQ(drawing.window.m_log, (QStringList{"showPinConfig PA1", "showPinConfig PA1", "showPinConfig PC1"}));
}

// ---- package view -----------------------------------------------------------------------------------

TEST_F(PackageViewTest, PinsSitOnTheirPadCentresMirroredInBottomView)
{
    Drawing drawing(views_catalogue::fullPart);
    const QRectF r = drawing.view.outlineItem()->rect();
    // The outline is centred on the origin, so mirroring the drawing is just a change of sign in
    // x.
    EXPECT_EQ(r, QRectF(-2000, -2000, 4000, 4000));
    EXPECT_EQ(drawing.view.outlineItem()->pen(), packagePen);
    EXPECT_EQ(drawing.view.outlineItem()->brush().style(), Qt::NoBrush);
    // The sign is 1 for the top view and -1 for the bottom view. The stored coordinates give a
    // pad's corner, so half its size is added to get the centre, and the centre as a whole is
    // mirrored.
    auto expectPositions = [&](double sign) {
        for (PartPin *partPin : drawing.part()->getPartPins()) {
            const Location *l = partPin->getPin()->getLocation();
            EXPECT_EQ(drawing.view.pinView(partPin)->scenePos(),
                      QPointF(sign * (l->coordX + l->dimensionX / 2), l->coordY + l->dimensionY / 2))
                << partPin->getName();
        }
    };
    expectPositions(1);
    // With the outline above, the mark lies at (-1850, -1850), 150 units in from the top left
    // corner. In the bottom view it moves to (1850, -1850), the top right one.
    EXPECT_EQ(drawing.view.pin1MarkItem()->scenePos(), QPointF(r.left() + 150, r.top() + 150));
    EXPECT_EQ(drawing.view.pin1MarkItem()->rect(), QRectF(-50, -50, 100, 100));
    EXPECT_EQ(drawing.view.titleText(), QStringLiteral("UVK32VW100F32, package PADS3060 - Top view"));
    EXPECT_EQ(drawing.view.titleLabelWidget()->text(),
              QStringLiteral("<b>UVK32VW100F32, package PADS3060 - Top view</b>"));

    // Kept to show that two turns bring a label back to exactly where it was.
    const QPointF labelAtTop = drawing.item("PA0")->signalLabelItem()->pos();
    drawing.view.doTurn();
    EXPECT_FALSE(topView);
    expectPositions(-1);
    EXPECT_EQ(drawing.view.pin1MarkItem()->scenePos(), QPointF(r.left() + r.width() - 150, r.top() + 150));
    EXPECT_EQ(drawing.view.titleText(), QStringLiteral("UVK32VW100F32, package PADS3060 - Bottom view"));

    // A drawing made now starts from the bottom.
    RecordingMainWindow other(views_catalogue::part(views_catalogue::sixPart));
    PackageView later(&other);
    EXPECT_EQ(later.titleText(), QStringLiteral("UVK32VW200F32, package PADS6030 - Bottom view"));
    PartPin *pa0 = views_catalogue::pin(other.chipConfig()->getPart(), "PA0");
    // Adding 30, half the pad's width, gives the centre. It is negative at once, since the new
    // view starts mirrored without being turned itself.
    EXPECT_EQ(later.pinView(pa0)->scenePos().x(), -(pa0->getPin()->getLocation()->coordX + 30));

    drawing.view.doTurn();
    EXPECT_TRUE(topView);
    expectPositions(1);
    EXPECT_EQ(drawing.item("PA0")->signalLabelItem()->pos(), labelAtTop);
    EXPECT_EQ(drawing.view.pin1MarkItem()->scenePos(), QPointF(r.left() + 150, r.top() + 150));
    EXPECT_EQ(drawing.view.titleText(), QStringLiteral("UVK32VW100F32, package PADS3060 - Top view"));
}

TEST_F(PackageViewTest, ZoomScalesAndFitIgnoresEarlierZoom)
{
    Drawing drawing(views_catalogue::squarePart);
    drawing.view.resize(600, 500);
    // Fitting depends on the size of the view, so the window is shown to have its layout carried
    // out.
    drawing.view.show();
    QGraphicsView *view = drawing.view.graphicsView();
    const QTransform start = view->transform();
    drawing.view.zoomIn();
    EXPECT_DOUBLE_EQ(view->transform().m11(), start.m11() * 1.4);
    EXPECT_DOUBLE_EQ(view->transform().m22(), start.m22() * 1.4);
    drawing.view.zoomOut();
    // Multiplying and dividing by 1.4 may not return the very same number, hence the small
    // tolerance.
    EXPECT_NEAR(view->transform().m11(), start.m11(), 1e-12);

    drawing.view.zoomFit();
    const QTransform fit = view->transform();
    // Three steps enlarge the drawing by 1.4 cubed, about 2.7. A fit that built on the current
    // scale would keep some of that; it has to give the first result again.
    for (int i = 0; i < 3; ++i)
        drawing.view.zoomIn();
    drawing.view.zoomFit();
    EXPECT_NEAR(view->transform().m11(), fit.m11(), 1e-9);
    EXPECT_NEAR(view->transform().m22(), fit.m22(), 1e-9);
    drawing.view.hide();
}

TEST_F(PackageViewTest, APackageWithoutPinsDrawsOutlineAndMark)
{
    Drawing drawing(views_catalogue::emptyPart);
    const QList<QGraphicsItem *> items = drawing.view.graphicsScene()->items();
    // Only the outline and the mark: a package without pins must be drawn and not fail.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items.contains(drawing.view.outlineItem()));
    EXPECT_TRUE(items.contains(drawing.view.pin1MarkItem()));
}

// ---- printing and PDF export -----------------------------------------------------------------------

QString pdfInfo(const QString &file)
{
    // Relies on the pdfinfo tool being installed; only its standard output is used.
    return QString::fromUtf8(zktest::runProgram(QStringLiteral("pdfinfo"), {file}).out);
}

QString pdfText(const QString &file)
{
    // The dash as output name makes pdftotext write to standard output instead of a file.
    return QString::fromUtf8(zktest::runProgram(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).out);
}

using views_test::fileContents;
using views_test::folderEntries;

struct ExportTest : PackageViewTest
{
    void SetUp() override
    {
        // The override replaces the base class's version, so it has to be called explicitly to set
        // the top view.
        PackageViewTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The file dialog must open in this folder, which the first test below checks. What an
        // export leaves behind can then be read from the folder's entries.
        drawing.window.m_directory = folder.path();
        drawing.module("USART0")->setEnabled(true);
        drawing.refresh();
    }
    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    Drawing drawing{views_catalogue::fullPart};
};

TEST_F(ExportTest, NameGetsPdfOnlyWithoutSuffix)
{
    // The name gets .pdf only if it has no suffix at all. An upper-case suffix or a different one
    // stays as typed, and the file is a PDF all the same.
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {{"a", "a.pdf"}, {"b.PDF", "b.PDF"}, {"c.txt", "c.txt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        zktest::SeenFileDialog seen;
        // Prepared before the export, because exportPdf opens the dialog and waits for it.
        zktest::answerNextFileDialog(path(QString::fromLatin1(c.typed)), &seen);
        drawing.view.exportPdf();
        EXPECT_EQ(seen.title, QStringLiteral("Export PDF"));
        // The temporary folder may be reached through a symbolic link, so both sides are resolved
        // before they are compared.
        EXPECT_EQ(QDir(seen.directory).canonicalPath(), QDir(folder.path()).canonicalPath());
        const QString written = path(QString::fromLatin1(c.written));
        ASSERT_TRUE(QFile::exists(written));
        EXPECT_TRUE(pdfInfo(written).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // The title is found as text, so it is not written into the PDF as a picture.
        EXPECT_TRUE(pdfText(written).contains(drawing.view.titleText()));
    }
    // No other file may appear, neither a plain "a" beside a.pdf nor a temporary one.
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{"a.pdf", "b.PDF", "c.txt"}));
    EXPECT_TRUE(drawing.window.m_log.isEmpty()) << drawing.window.m_log.join(QLatin1Char('\n')).toStdString();

    // The page as a person sees it.
    const QString prefix = path(QStringLiteral("page"));
    // With -singlefile the tool adds no page number, so the picture is exactly the prefix plus
    // .png.
    zktest::runProgram(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                        QStringLiteral("-singlefile"), path(QStringLiteral("a.pdf")), prefix});
    zktest::savePicture(QImage(prefix + QStringLiteral(".png")), QStringLiteral("views/exported-pdf-page"));
}

TEST_F(ExportTest, CancelWritesNothing)
{
    zktest::rejectNextFileDialog();
    drawing.view.exportPdf();
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
    // Cancelling is not an error, so nothing is reported.
    EXPECT_TRUE(drawing.window.m_log.isEmpty());
}

TEST_F(ExportTest, ReplacesAnExistingPdfLeavingNoOtherFile)
{
    const QString target = path(QStringLiteral("drawing.pdf"));
    {
        // The inner block closes the file and so writes out its contents before the export
        // replaces it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    zktest::SeenFileDialog seen;
    zktest::answerNextFileDialog(target, &seen);
    drawing.view.exportPdf();
    // The dialog has asked about replacing the file.
    EXPECT_TRUE(seen.overwriteAsked);
    EXPECT_TRUE(fileContents(target).startsWith("%PDF"));
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"drawing.pdf"});
}

TEST_F(ExportTest, APdfInAMissingFolderIsReported)
{
    const QString target = path(QStringLiteral("missing/drawing.pdf"));
    zktest::answerNextFileDialog(target);
    drawing.view.exportPdf();
    EXPECT_EQ(
        drawing.window.m_log,
        QStringList{QStringLiteral("showError The document could not be saved.\nCould not open file: ") + target +
                    QStringLiteral(" due to No such file or directory | ")});
    // The missing folder is not created for the export.
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
}

TEST_F(ExportTest, PrintDialogRejectedPrintsNothing)
{
    QString title;
    // Registered before print() is called, since that call waits in the dialog.
    zktest::whenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        EXPECT_TRUE(qobject_cast<QPrintDialog *>(modal));
        // Rejected through the QDialog base, so the dialog is closed even if it is not the
        // expected kind and the check above has failed.
        qobject_cast<QDialog *>(modal)->reject();
    });
    drawing.view.print();
    EXPECT_EQ(title, QStringLiteral("Print Package View"));
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
    EXPECT_TRUE(drawing.window.m_log.isEmpty());
}

TEST_F(ExportTest, PrintToAFilePutsTheTitleAboveTheDrawing)
{
    const QString target = path(QStringLiteral("printed.pdf"));
    zktest::answerNextPrintDialogToPdf(target);
    drawing.view.print();
    EXPECT_TRUE(drawing.window.m_log.isEmpty()) << drawing.window.m_log.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_TRUE(pdfInfo(target).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // Every word of the title lies above every word of the drawing.
    const QString words = QString::fromUtf8(
        zktest::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), target, QStringLiteral("-")}).out);
    // The title is printed as separate words, so it is matched word by word.
    const QStringList titleWords = drawing.view.titleText().split(QLatin1Char(' '));
    // The start values lie beyond any page, so the first word found replaces them.
    double titleBottom = -1, drawingTop = 1e9;
    bool signalSeen = false;
    // Captures the top edge, the bottom edge and the text of a word. The y values grow down the
    // page, so a smaller one is higher up.
    QRegularExpression word(QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\" xMax=\"[^\"]*\" "
                                           "yMax=\"([^\"]*)\">([^<]*)</word>"));
    int titleWordsSeen = 0;
    for (auto it = word.globalMatch(words); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString text = m.captured(3);
        // Only the next title word in order counts as title; any other word belongs to the
        // drawing. The tool escapes special characters in its output, so the title word is escaped
        // as well before the comparison.
        if (titleWordsSeen < titleWords.size() && text == titleWords[titleWordsSeen].toHtmlEscaped()) {
            ++titleWordsSeen;
            titleBottom = std::max(titleBottom, m.captured(2).toDouble());
        } else {
            drawingTop = std::min(drawingTop, m.captured(1).toDouble());
            signalSeen = signalSeen || text == QStringLiteral("US0_RX");
        }
    }
    // A missing title word, or one out of order, stops the count early and fails here.
    EXPECT_EQ(titleWordsSeen, titleWords.size()) << words.toStdString();
    // Proves that text of the drawing was found. Without any, drawingTop would stay at its huge
    // start value and the last check would always pass.
    EXPECT_TRUE(signalSeen);
    EXPECT_LT(titleBottom, drawingTop);
}

TEST_F(ExportTest, PrintToAFileInAMissingFolderIsReported)
{
    // The dialog refuses a missing folder itself, so the folder goes once it has been accepted.
    const QString missing = path(QStringLiteral("missing"));
    const QString target = missing + QStringLiteral("/printed.pdf");
    ASSERT_TRUE(QDir().mkdir(missing));
    // The second argument removes the folder after the dialog has accepted the path and before the
    // printing starts.
    zktest::answerNextPrintDialogToPdf(target, [missing] { QDir().rmdir(missing); });
    drawing.view.print();
    // rmdir removes only an empty folder, and printing must not create it again.
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_EQ(drawing.window.m_log,
              QStringList{
                  QStringLiteral("showError The document could not be printed.\nCould not open file: ") + target +
                  QStringLiteral(" due to No such file or directory | ")});
}

// Run by the next test in a child process under a file-size limit: exports over ZK_EXPORT_TARGET and
// prints the stand-in's log.
TEST_F(PackageViewTest, DISABLED_ExportChild)
{
    Drawing drawing(views_catalogue::fullPart);
    // The path comes through the environment because the test runs in a process of its own. The
    // DISABLED_ prefix keeps it out of a normal run.
    const QString target = QString::fromLocal8Bit(qgetenv("ZK_EXPORT_TARGET"));
    zktest::answerNextFileDialog(target);
    drawing.view.exportPdf();
    for (const QString &entry : drawing.window.m_log)
        std::cout << "log: " << entry.toStdString() << std::endl;
}

TEST_F(ExportTest, AFailedWriteLeavesTheOldFileWhole)
{
    const QString target = path(QStringLiteral("drawing.pdf"));
    // The first export runs without a limit and leaves a whole PDF, which the child process then
    // tries to replace.
    zktest::answerNextFileDialog(target);
    drawing.view.exportPdf();
    // The child test is given by name as text, so renaming it means changing this string too.
    views_test::expectFailedExportKeepsTheFile(QStringLiteral("PackageViewTest.DISABLED_ExportChild"), target);
}

} // namespace
