/*
 * Defines the calculator's log category, its trace helper and number format.
 */
#include "raduvore/xo/xolog.h"

#include <QDebug>

Q_LOGGING_CATEGORY(zkXo, "zk.xo", QtInfoMsg)

void debugOut(const QString &text) { qCDebug(zkXo) << text; }

// 32768 stays "32768", but 38400000 becomes "3.84e+07".
QString xoNumber(double value) { return QString::number(value, 'g', 6); }
