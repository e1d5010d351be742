#pragma once

#include <QFont>
#include <QFrame>
#include <QGraphicsScene>
#include <QString>

#include <map>

class QGraphicsEllipseItem;
class QGraphicsRectItem;
class QLabel;
class QPaintDevice;
class QVBoxLayout;

namespace chip_config {

class AllConnections;
class IMainWindow;
class PackageGraphicsView;
class PartPin;
class PinView;

// The package drawing of the open project: a bold title over a zoomable view of the package outline,
// its pins and the pin-1 mark. Turns between top and bottom view, prints and exports as PDF.
class PackageView : public QFrame
{
    Q_OBJECT

public:
    // The main window must have an open project; the drawing is built from its part once.
    PackageView(IMainWindow *mainWindow, QWidget *parent = nullptr);
    ~PackageView() override;

    // Scales the view by the factor in both directions.
    void zoom(double factor);

    const QString &titleText() const { return m_title; }
    QLabel *titleLabelWidget() const { return m_titleLabel; }
    PackageGraphicsView *graphicsView() const { return m_view; }
    QGraphicsScene *graphicsScene() { return &m_scene; }
    QGraphicsRectItem *outlineItem() const { return m_outline; }
    QGraphicsEllipseItem *pin1MarkItem() const { return m_pin1Mark; }
    // Null for a pin of another part.
    PinView *pinView(PartPin *partPin) const;

public Q_SLOTS:
    void styleColor(AllConnections *connections);
    void doTurn();
    void print();
    void exportPdf();
    void zoomIn();
    void zoomFit();
    void zoomOut();

private:
    void refreshColors();
    void createOrientationMark();
    void placeOrientationMark();
    void placePins();
    // The scene rectangle is the drawing's as it is now, so that a fit shows it whole and the view
    // scrolls no further than it reaches (a grown rectangle would keep the places of turned labels).
    void followDrawing();
    void updateTitle();
    // Title at the top left, the drawing below it as large as fits; false when the painter did not open.
    bool render(QPaintDevice *device);

    IMainWindow *m_mainWindow;
    QVBoxLayout *m_layout = nullptr;
    QFrame *m_titleFrame = nullptr;
    QLabel *m_titleLabel = nullptr;
    QString m_title;
    QGraphicsScene m_scene;
    PackageGraphicsView *m_view;
    QFont m_labelFont;
    QGraphicsRectItem *m_outline = nullptr;
    QGraphicsEllipseItem *m_pin1Mark = nullptr;
    std::map<PartPin *, PinView *> m_pinViews;
};

} // namespace chip_config
