#pragma once

#include <QLoggingCategory>
#include <QString>

// Diagnostics of the crystal oscillator calculator: debug level, off unless enabled with
// QT_LOGGING_RULES="zk.xo.debug=true".
Q_DECLARE_LOGGING_CATEGORY(zkXo)

// Writes one trace text, quoted, as a debug message of the calculator.
void debugOut(const QString &text);

// A number as the trace and the conclusion write it: general notation, six significant digits.
QString xoNumber(double value);
