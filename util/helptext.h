#pragma once
// Widget helpers shared by the programs; kept out of zk_util so that models link no widgets.

#include <QString>

class QWidget;

namespace util {

// Sets the widget's tool tip and what's-this help to the same text.
void setHelpText(QWidget *widget, const QString &text);

} // namespace util
