#include "raduvore/ui/viewcolors.h"

namespace chip_config {

// One translation unit, in this order: the pen is built from solidBrush.
const QColor disabledColor(Qt::lightGray);
const QColor okColor(193, 215, 46);
const QColor conflictColor(Qt::red);
const QColor explicitStateColor(230, 234, 142);

const QBrush disabledBrush(disabledColor);
const QBrush okBrush(okColor);
const QBrush conflictBrush(conflictColor);
const QBrush explicitStateBrush(explicitStateColor);
const QBrush solidBrush(Qt::SolidPattern);
const QBrush whiteBrush(Qt::white);

const QPen packagePen(solidBrush, 20.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

} // namespace chip_config
