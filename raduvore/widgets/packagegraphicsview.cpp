#include "raduvore/widgets/packagegraphicsview.h"

#include <QWheelEvent>

#include <cmath>

namespace chip_config {

PackageGraphicsView::PackageGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void PackageGraphicsView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() == Qt::NoModifier) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // 120 per notch: one notch away from the user enlarges by 1.125.
    const double factor = std::pow(1.125, event->angleDelta().y() / 120.0);
    scale(factor, factor);
    event->accept();
}

} // namespace chip_config
