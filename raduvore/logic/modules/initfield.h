#pragma once

#include <QString>

namespace chip_config {

// One assignment line of a setup body: two blanks, "init" + suffix + "." + field padded with blanks to
// width characters after the blanks, then "= " + value + ";" and a line feed.
inline QString initField(const QString &suffix, const QString &field, const QString &value, int width)
{
    return QStringLiteral("  ") + (QStringLiteral("init") + suffix + QStringLiteral(".") + field).leftJustified(width) +
           QStringLiteral("= ") + value + QStringLiteral(";\n");
}

} // namespace chip_config
