#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

namespace chip_config {

// Colours and brushes shared by the module boxes, the pin items and the package drawing.
extern const QColor disabledColor;
extern const QColor okColor;
extern const QColor conflictColor;
extern const QColor explicitStateColor;

extern const QBrush disabledBrush;
extern const QBrush okBrush;
extern const QBrush conflictBrush;
extern const QBrush explicitStateBrush;
extern const QBrush solidBrush;
extern const QBrush whiteBrush;

// The outline of every pad and of the package; made from solidBrush, so it is defined beside it.
extern const QPen packagePen;

} // namespace chip_config
