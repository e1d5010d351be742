/*
 * Draws the part's package with its pins in a graphics scene that can be turned over, zoomed,
 * printed and exported. Each pin is a PinView under the outline rectangle, which is centred on the
 * origin, so turning the package only negates x positions. Colours and signal texts come from an
 * AllConnections snapshot, either passed to styleColor or taken by refreshColors. After changes of
 * texts or positions the scene rectangle is fitted anew, and render prints just that rectangle.
 */
#include "raduvore/ui/packageview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/reports/printoutput.h"
#include "raduvore/ui/pinview.h"
#include "raduvore/ui/viewcolors.h"
#include "raduvore/widgets/packagegraphicsview.h"
#include "util/exceptions.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace chip_config {

namespace {

QString latin1(const std::string &text) { return QString::fromLatin1(text.c_str()); }

// The smallest distance between neighbouring values, 0 for fewer than two.
double smallestStep(const std::set<double> &values)
{
    // The set is sorted and free of duplicates, so comparing neighbours is enough and a real step
    // is above 0, which leaves 0 free to mean that none was found yet. For 0, 100 and 250 the
    // steps are 100 and 150, and the result is 100.
    double step = 0;
    for (auto next = values.begin(), at = next++; next != values.end(); at = next++) {
        if (step == 0 || *next - *at < step)
            step = *next - *at;
    }
    return step;
}

// The room of a signal label below a ball: the ball pitch less a gap to each neighbouring label, and
// the space down to the next row of balls less the gap above the label and half that below it.
QSizeF ballLabelRoom(const Part *part)
{
    const double gap = 20;
    std::set<double> columns;
    std::set<double> rows;
    double ballHeight = 0;
    for (const PartPin *partPin : part->getPartPins()) {
        const Location *location = partPin->getPin()->getLocation();
        // Centres are collected, not edges, and balls with the same centre line count once.
        columns.insert(location->coordX + location->dimensionX / 2);
        rows.insert(location->coordY + location->dimensionY / 2);
        ballHeight = std::max(ballHeight, location->dimensionY);
    }
    const double pitchX = smallestStep(columns);
    const double pitchY = smallestStep(rows);
    // Too little room gives an invalid size instead of a tiny or negative one. With both pitches
    // 800 and a ball height of 400 the room is 800 - 40 = 760 wide and 800 - 400 - 20 - 10 = 370
    // high.
    if (pitchX <= 2 * gap || pitchY <= ballHeight + 2 * gap)
        return QSizeF();
    return QSizeF(pitchX - 2 * gap, pitchY - ballHeight - gap - gap / 2);
}

} // namespace

// The main window must have an open project, as the part is read without a check.
PackageView::PackageView(IMainWindow *mainWindow, QWidget *parent) :
    QFrame(parent), m_mainWindow(mainWindow), m_view(new PackageGraphicsView(nullptr)),
    m_labelFont(QStringLiteral("Calibri"), 80, QFont::Bold, false)
{
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    m_view->setScene(&m_scene);
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setInteractive(true);

    Part *part = mainWindow->chipConfig()->getPart();
    const double x = part->getPackage()->getDimensionX();
    const double y = part->getPackage()->getDimensionY();
    // The outline stays at the scene's origin, so the positions of its child pins are also scene
    // positions.
    m_outline = m_scene.addRect(QRectF(-x / 2, -y / 2, x, y), packagePen, Qt::NoBrush);
    for (PartPin *partPin : part->getPartPins()) {
        auto *pinView = new PinView(mainWindow, partPin, m_outline);
        pinView->createLabels(m_labelFont);
        m_pinViews[partPin] = pinView;
    }
    if (part->getPackage()->isBga()) {
        const QSizeF room = ballLabelRoom(part);
        for (const auto &entry : m_pinViews)
            entry.second->setLabelRoom(room);
    }
    // The order matters: the pin views must exist to receive their texts, placePins then places
    // the signal labels with those texts, and it also moves the orientation mark, which must have
    // been created by then.
    refreshColors();
    createOrientationMark();
    placePins();

    m_titleLabel = new QLabel(this);
    updateTitle();
    m_titleFrame = new QFrame(this);
    auto *titleLayout = new QVBoxLayout(m_titleFrame);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(m_titleLabel);

    m_layout = new QVBoxLayout;
    m_layout->setSpacing(0);
    m_layout->addWidget(m_titleFrame);
    m_layout->addWidget(m_view);
    setLayout(m_layout);
}

// The view goes before the scene it shows.
PackageView::~PackageView() { delete m_view; }

PinView *PackageView::pinView(PartPin *partPin) const
{
    auto found = m_pinViews.find(partPin);
    return found == m_pinViews.end() ? nullptr : found->second;
}

void PackageView::placePins()
{
    for (const auto &entry : m_pinViews) {
        PinView *pinView = entry.second;
        pinView->placeSignalLabel();
        const Location *location = entry.first->getPin()->getLocation();
        double x = location->coordX + location->dimensionX / 2;
        const double y = location->coordY + location->dimensionY / 2;
        // The bottom view is the package turned about its vertical axis: a pin centred at x = 350
        // moves to -350, while y stays.
        if (!topView)
            x = -x;
        pinView->setPos(x, y);
    }
    placeOrientationMark();
    followDrawing();
}

// Set explicitly because a scene rectangle that Qt maintains itself only grows and would keep the
// room of labels that have become shorter or moved.
void PackageView::followDrawing() { m_scene.setSceneRect(m_scene.itemsBoundingRect()); }

void PackageView::createOrientationMark()
{
    // The circle is centred on its own origin, so setPos places its centre.
    m_pin1Mark = new QGraphicsEllipseItem(-50, -50, 100, 100);
    m_pin1Mark->setBrush(solidBrush);
    placeOrientationMark();
    m_scene.addItem(m_pin1Mark);
}

void PackageView::placeOrientationMark()
{
    const QRectF r = m_outline->rect();
    // The mark changes sides together with the pins. On a package 5000 wide, left is -2500, so the
    // mark sits at x = -2350 from the top and at 2350 from the bottom, in both cases 150 below the
    // upper edge.
    if (topView)
        m_pin1Mark->setPos(r.left() + 150, r.top() + 150);
    else
        m_pin1Mark->setPos(r.left() + r.width() - 150, r.top() + 150);
}

void PackageView::updateTitle()
{
    // Without a project the previous title stays.
    const ChipConfig *config = m_mainWindow->chipConfig();
    if (!config)
        return;
    const Part *part = config->getPart();
    // Kept without markup because render draws m_title as plain text.
    m_title = latin1(part->getName()) + QStringLiteral(", package ") + latin1(part->getPackage()->getName()) +
              QStringLiteral(" - ") + (topView ? QStringLiteral("Top view") : QStringLiteral("Bottom view"));
    m_titleLabel->setText(QStringLiteral("<b>") + m_title + QStringLiteral("</b>"));
}

void PackageView::doTurn()
{
    // Flipped first, since the title and the pin positions both depend on it.
    topView = !topView;
    updateTitle();
    placePins();
}

void PackageView::styleColor(AllConnections *connections)
{
    for (const auto &entry : m_pinViews)
        entry.second->styleColor(connections);
    // New signal texts may reach further out.
    followDrawing();
}

void PackageView::refreshColors()
{
    const ChipConfig *config = m_mainWindow->chipConfig();
    if (!config)
        return;
    // The snapshot lives only until this method returns, so its address must not be kept.
    AllConnections connections(config);
    styleColor(&connections);
}

void PackageView::zoom(double factor) { m_view->scale(factor, factor); }

// The two factors are reciprocal, so one step in and one step out restore the scale.
void PackageView::zoomIn() { zoom(1.4); }

void PackageView::zoomOut() { zoom(1 / 1.4); }

void PackageView::zoomFit() { m_view->fitInView(m_scene.itemsBoundingRect(), Qt::KeepAspectRatio); }

bool PackageView::render(QPaintDevice *device)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const int w = device->width();
    const int h = device->height();
    QRect b;
    // Draws the title at the top left and receives in b the area it took up.
    painter.drawText(QRect(0, 0, w, h), 0, m_title, &b);
    // The scene fills the rest of the page below the title. On a device 800 high with b.bottom()
    // at 19, the height is 799 - 19 = 780, which ends at the last pixel row, 799. The empty source
    // rectangle makes Qt use the whole scene rectangle, so the zoom on screen has no effect.
    m_scene.render(&painter, QRectF(b.left(), b.bottom(), (w - 1) - b.left(), (h - 1) - b.bottom()), QRectF(),
                   Qt::KeepAspectRatio);
    return painter.end();
}

void PackageView::print()
{
    // The result of render is handed to the helper, so a failed begin or end of painting is passed
    // on.
    printWithDialog(this, QStringLiteral("Print Package View"), m_mainWindow,
                    [this](QPrinter *printer) { return render(printer); });
}

void PackageView::exportPdf()
{
    exportPdfWithDialog(this, QStringLiteral("Export PDF"), QPrinter::HighResolution, m_mainWindow,
                        [this](QPrinter *printer) { return render(printer); });
}

} // namespace chip_config
