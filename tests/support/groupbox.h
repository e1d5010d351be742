#pragma once

#include <QGroupBox>
#include <QString>

namespace zktest {

// The group box under parent with this title, or null.
inline QGroupBox *groupBox(const QObject *parent, const QString &title)
{
    for (QGroupBox *box : parent->findChildren<QGroupBox *>()) {
        if (box->title() == title)
            return box;
    }
    return nullptr;
}

} // namespace zktest
