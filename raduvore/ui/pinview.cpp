/*
 * Draws one pin around its own origin and colours and labels it from the routing. The constructor
 * makes the pad; createLabels() has to follow before styleColor(), which writes to the signal
 * label and calls placeSignalLabel() when the text has changed. Pad and labels join one
 * MousePressListener group, whose signal leads to showPinConfig() for this pin. Placement reads
 * the shared topView flag, so the signal label needs placing again after that flag changes.
 */
#include "raduvore/ui/pinview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/viewcolors.h"

#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>

#include <algorithm>

namespace chip_config {

bool topView = true;

namespace {

QString latin1(const std::string &text) { return QString::fromLatin1(text.c_str()); }

// The label's rectangle as its own transformation (the rotation) shows it, at position (0, 0).
QRectF mappedRect(const QGraphicsTextItem *label) { return label->transform().mapRect(label->boundingRect()); }

} // namespace

MousePressListener::MousePressListener(QGraphicsItem *parent) : QObject(nullptr), QGraphicsItemGroup(parent) {}

void MousePressListener::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // An accepted press is not passed on to items lying beneath this one.
    event->accept();
    Q_EMIT mousePressed();
}

PinView::PinView(IMainWindow *mainWindow, PartPin *partPin, QGraphicsItem *parent) :
    QGraphicsWidget(parent), m_mainWindow(mainWindow), m_partPin(partPin)
{
    m_listener = new MousePressListener(this);
    m_rectShape = !partPin->getPart()->getPackage()->isBga();
    const Location *location = partPin->getPin()->getLocation();
    const double w = location->dimensionX;
    const double h = location->dimensionY;
    // Centred on the origin: a pad 40 wide and 100 high reaches from -20 to 20 and from -50 to 50.
    const QRectF pad(-w / 2, -h / 2, w, h);
    if (m_rectShape)
        m_shape = new QGraphicsRectItem(pad, this);
    else
        m_shape = new QGraphicsEllipseItem(pad, this);
    m_shape->setPen(packagePen);
    m_shape->setBrush(whiteBrush);
    // The group handles events for its members, so the pad must join it for a press to reach the
    // listener.
    m_listener->addToGroup(m_shape);
    connect(m_listener, &MousePressListener::mousePressed, this, &PinView::mousePressed);
}

void PinView::createLabels(const QFont &font)
{
    m_nameLabel = new QGraphicsTextItem(this);
    m_signalLabel = new QGraphicsTextItem(this);
    m_nameLabel->setFont(font);
    m_signalLabel->setFont(font);
    const QString first = latin1(m_partPin->getPin()->getName());
    const QString second = m_partPin->isGpio() ? latin1(m_partPin->getName()) : latin1(m_partPin->getShortType());
    if (m_rectShape) {
        m_nameLabel->setPlainText(first + QStringLiteral(" / ") + second);
        const QRectF pad = shapeRect();
        // On an upright pad both labels are turned to read from bottom to top, along the longer
        // side.
        if (pad.height() > pad.width()) {
            QTransform turn;
            turn.rotate(270);
            m_nameLabel->setTransform(turn);
            m_signalLabel->setTransform(turn);
        }
    } else {
        m_nameLabel->setHtml(QStringLiteral("<center>") + first + QStringLiteral("<br/>") + second +
                             QStringLiteral("</center>"));
        // The text first takes its natural width, which is then fixed, because the centring needs
        // a set width to work in.
        m_nameLabel->setTextWidth(-1);
        m_nameLabel->setTextWidth(m_nameLabel->boundingRect().width());
    }
    centerNameLabel();
    m_listener->addToGroup(m_nameLabel);
}

void PinView::centerNameLabel()
{
    m_nameLabel->setPos(0, 0);
    // The position is applied after the item's transformation, so the turned centre counts. A
    // label 60 by 20 has its centre at (30, 10); turned by 270 degrees that is (10, -30), which
    // gives the position (-10, 30).
    const QPointF centre = m_nameLabel->transform().map(m_nameLabel->boundingRect().center());
    m_nameLabel->setPos(-centre);
}

QRectF PinView::shapeRect() const
{
    if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(m_shape))
        return rect->rect();
    return static_cast<QGraphicsEllipseItem *>(m_shape)->rect();
}

PinConfigState *PinView::pinConfigState() const
{
    return m_mainWindow->chipConfig()->getPinConfig(m_partPin)->getPinConfigState();
}

void PinView::styleColor(AllConnections *connections)
{
    if (!m_partPin->isGpio())
        return;
    const util::GcList<Signal> &signalList = connections->getSignals(m_partPin);
    const size_t n = signalList.size();
    // The order sets the precedence: a pin with two signals shows the conflict colour even if it
    // has a stored state, and a stored state hides whether one signal or none is routed.
    if (n >= 2)
        m_shape->setBrush(conflictBrush);
    else if (pinConfigState())
        m_shape->setBrush(explicitStateBrush);
    else if (n == 1)
        m_shape->setBrush(okBrush);
    else
        m_shape->setBrush(disabledBrush);

    QString text;
    if (m_rectShape) {
        QStringList names;
        for (const Signal *signal : signalList)
            names << latin1(signal->getFullName());
        text = names.join(QStringLiteral(" / "));
    } else if (n >= 2) {
        text = QStringLiteral("multiple");
    } else if (n == 1) {
        text = latin1(signalList.front()->getFullName());
    }
    // Unchanged text keeps its place, and a label whose text has been empty from the start is not
    // placed here.
    if (text != m_signalText) {
        m_signalLabel->setPlainText(text);
        m_signalText = text;
        placeSignalLabel();
    }
}

void PinView::placeSignalLabel()
{
    // The group updates its bounds when members leave or join, so the label is taken out before it
    // moves and added again at its new place.
    if (m_signalLabel->group() == m_listener)
        m_listener->removeFromGroup(m_signalLabel);
    m_signalLabel->setPos(0, 0);
    if (!m_labelRoom.isEmpty()) {
        const QRectF natural = m_signalLabel->boundingRect();
        // In a room of 100 by 30 a label of 200 by 20 gets min(1, 0.5, 1.5) = 0.5. The size is
        // measured untransformed and the new scale replaces the old one, so repeated calls do not
        // shrink the label further.
        const double scale =
            std::min({1.0, m_labelRoom.width() / natural.width(), m_labelRoom.height() / natural.height()});
        m_signalLabel->setTransform(QTransform::fromScale(scale, scale));
    }
    const QRectF l = mappedRect(m_signalLabel);
    const QRectF s = shapeRect();
    Pin::LocationType side = m_partPin->getPin()->getLocationType();
    if (side == Pin::BGA)
        side = Pin::BOTTOM;
    const double centredX = -(l.left() + l.width() / 2);
    const double centredY = -(l.top() + l.height() / 2);
    // Leaves 20 between pad and label, of which the outline pen covers 10. With the pad's left
    // edge at -50 and a label from 0 to 80, x is -150 and the label ends at -70.
    const double leftOfPad = s.left() - l.left() - l.width() - 20;
    const double rightOfPad = s.left() + s.width() - l.left() + 20;
    double x = centredX;
    double y = centredY;
    switch (side) {
    // Seen from below, the left and right sides change places, while top and bottom stay as they
    // are.
    case Pin::LEFT: x = topView ? leftOfPad : rightOfPad; break;
    case Pin::RIGHT: x = topView ? rightOfPad : leftOfPad; break;
    case Pin::TOP: y = s.top() - l.top() - l.height() - 20; break;
    case Pin::BOTTOM: y = s.top() + s.height() - l.top() + 20; break;
    default: break;
    }
    m_signalLabel->setPos(x, y);
    m_listener->addToGroup(m_signalLabel);
}

void PinView::mousePressed() { m_mainWindow->showPinConfig(m_partPin); }

} // namespace chip_config
