/*
 * Stores one text in both of a widget's help properties.
 */
#include "util/helptext.h"

#include <QWidget>

namespace util {

void setHelpText(QWidget *widget, const QString &text)
{
    widget->setToolTip(text);
    widget->setWhatsThis(text);
}

} // namespace util
