#pragma once

#include <QGraphicsItemGroup>
#include <QGraphicsWidget>
#include <QObject>
#include <QSizeF>
#include <QString>

class QAbstractGraphicsShapeItem;
class QFont;
class QGraphicsTextItem;

namespace chip_config {

class AllConnections;
class IMainWindow;
class PartPin;
class PinConfigState;

// Whether the package drawings show the package from the top; true at start, turned by the package
// view and kept for the whole process.
extern bool topView;

// Holds a pin's pad and labels and turns a press of any mouse button on them into mousePressed().
class MousePressListener : public QObject, public QGraphicsItemGroup
{
    Q_OBJECT

public:
    explicit MousePressListener(QGraphicsItem *parent);

Q_SIGNALS:
    void mousePressed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
};

// One pin of the package drawing: its pad (a rectangle, or a circle on BGA packages) with the pin's
// name inside, the signals routed to it beside it, coloured by its routing and state. A click opens
// the pin's dialog. The item's origin is the pad's centre.
class PinView : public QGraphicsWidget
{
    Q_OBJECT

public:
    PinView(IMainWindow *mainWindow, PartPin *partPin, QGraphicsItem *parent);

    // Creates and fills both labels; called once, right after construction.
    void createLabels(const QFont &font);
    // Recolours the pad and updates the signal text from the routing snapshot.
    void styleColor(AllConnections *connections);
    // Puts the signal label beside the pad for the pin's side and the current view side.
    void placeSignalLabel();
    // The room a label below a ball has between the neighbouring balls and their labels: a longer or
    // taller signal label is drawn smaller to fit it. Empty (the default): labels keep their size.
    void setLabelRoom(const QSizeF &room) { m_labelRoom = room; }

    PartPin *getPartPin() const { return m_partPin; }
    QAbstractGraphicsShapeItem *shapeItem() const { return m_shape; }
    QGraphicsTextItem *nameLabelItem() const { return m_nameLabel; }
    QGraphicsTextItem *signalLabelItem() const { return m_signalLabel; }

private Q_SLOTS:
    void mousePressed();

private:
    void centerNameLabel();
    QRectF shapeRect() const;
    PinConfigState *pinConfigState() const;

    IMainWindow *m_mainWindow;
    PartPin *m_partPin;
    MousePressListener *m_listener;
    bool m_rectShape;
    QAbstractGraphicsShapeItem *m_shape = nullptr;
    QGraphicsTextItem *m_nameLabel = nullptr;
    QGraphicsTextItem *m_signalLabel = nullptr;
    QString m_signalText;
    QSizeF m_labelRoom;
};

} // namespace chip_config
