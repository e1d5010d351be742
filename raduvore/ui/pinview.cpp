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
    event->accept();
    Q_EMIT mousePressed();
}

PinView::PinView(IMainWindow *mainWindow, PartPin *partPin, QGraphicsItem *parent) :
    QGraphicsWidget(parent), mainWindow(mainWindow), partPin(partPin)
{
    listener = new MousePressListener(this);
    rectShape = !partPin->getPart()->getPackage()->isBga();
    const Location *location = partPin->getPin()->getLocation();
    const double w = location->dimensionX;
    const double h = location->dimensionY;
    const QRectF pad(-w / 2, -h / 2, w, h);
    if (rectShape)
        shape = new QGraphicsRectItem(pad, this);
    else
        shape = new QGraphicsEllipseItem(pad, this);
    shape->setPen(packagePen);
    shape->setBrush(whiteBrush);
    listener->addToGroup(shape);
    connect(listener, &MousePressListener::mousePressed, this, &PinView::mousePressed);
}

void PinView::createLabels(const QFont &font)
{
    nameLabel = new QGraphicsTextItem(this);
    signalLabel = new QGraphicsTextItem(this);
    nameLabel->setFont(font);
    signalLabel->setFont(font);
    const QString first = latin1(partPin->getPin()->getName());
    const QString second = partPin->isGpio() ? latin1(partPin->getName()) : latin1(partPin->getShortType());
    if (rectShape) {
        nameLabel->setPlainText(first + QStringLiteral(" / ") + second);
        const QRectF pad = shapeRect();
        if (pad.height() > pad.width()) {
            QTransform turn;
            turn.rotate(270);
            nameLabel->setTransform(turn);
            signalLabel->setTransform(turn);
        }
    } else {
        nameLabel->setHtml(QStringLiteral("<center>") + first + QStringLiteral("<br/>") + second +
                           QStringLiteral("</center>"));
        nameLabel->setTextWidth(-1);
        nameLabel->setTextWidth(nameLabel->boundingRect().width());
    }
    centerNameLabel();
    listener->addToGroup(nameLabel);
}

void PinView::centerNameLabel()
{
    nameLabel->setPos(0, 0);
    const QPointF centre = nameLabel->transform().map(nameLabel->boundingRect().center());
    nameLabel->setPos(-centre);
}

QRectF PinView::shapeRect() const
{
    if (auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(shape))
        return rect->rect();
    return static_cast<QGraphicsEllipseItem *>(shape)->rect();
}

PinConfigState *PinView::pinConfigState() const
{
    return mainWindow->chipConfig()->getPinConfig(partPin)->getPinConfigState();
}

void PinView::styleColor(AllConnections *connections)
{
    if (!partPin->isGpio())
        return;
    const util::GcList<Signal> &signalList = connections->getSignals(partPin);
    const size_t n = signalList.size();
    if (n >= 2)
        shape->setBrush(conflictBrush);
    else if (pinConfigState())
        shape->setBrush(explicitStateBrush);
    else if (n == 1)
        shape->setBrush(okBrush);
    else
        shape->setBrush(disabledBrush);

    QString text;
    if (rectShape) {
        QStringList names;
        for (const Signal *signal : signalList)
            names << latin1(signal->getFullName());
        text = names.join(QStringLiteral(" / "));
    } else if (n >= 2) {
        text = QStringLiteral("multiple");
    } else if (n == 1) {
        text = latin1(signalList.front()->getFullName());
    }
    if (text != signalText) {
        signalLabel->setPlainText(text);
        signalText = text;
        placeSignalLabel();
    }
}

void PinView::placeSignalLabel()
{
    if (signalLabel->group() == listener)
        listener->removeFromGroup(signalLabel);
    signalLabel->setPos(0, 0);
    if (!labelRoom.isEmpty()) {
        const QRectF natural = signalLabel->boundingRect();
        const double scale =
            std::min({1.0, labelRoom.width() / natural.width(), labelRoom.height() / natural.height()});
        signalLabel->setTransform(QTransform::fromScale(scale, scale));
    }
    const QRectF l = mappedRect(signalLabel);
    const QRectF s = shapeRect();
    Pin::LocationType side = partPin->getPin()->getLocationType();
    if (side == Pin::BGA)
        side = Pin::BOTTOM;
    const double centredX = -(l.left() + l.width() / 2);
    const double centredY = -(l.top() + l.height() / 2);
    const double leftOfPad = s.left() - l.left() - l.width() - 20;
    const double rightOfPad = s.left() + s.width() - l.left() + 20;
    double x = centredX;
    double y = centredY;
    switch (side) {
    case Pin::LEFT: x = topView ? leftOfPad : rightOfPad; break;
    case Pin::RIGHT: x = topView ? rightOfPad : leftOfPad; break;
    case Pin::TOP: y = s.top() - l.top() - l.height() - 20; break;
    case Pin::BOTTOM: y = s.top() + s.height() - l.top() + 20; break;
    default: break;
    }
    signalLabel->setPos(x, y);
    listener->addToGroup(signalLabel);
}

void PinView::mousePressed() { mainWindow->showPinConfig(partPin); }

} // namespace chip_config
