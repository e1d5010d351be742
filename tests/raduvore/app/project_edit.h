#pragma once

// Hand edits of a saved project file, for files such as older versions or other tools wrote.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace app_test {

// The project text without the pin configurations of the pins named by their IDs: their items leave
// the pin list, its count follows and the object numbers stay consecutive. The first pin's item
// carries the class header and must stay.
inline QByteArray withoutPinConfigs(const QByteArray &saved, const QStringList &pinIds)
{
    QString text = QString::fromUtf8(saved);
    const int start = text.indexOf(QStringLiteral("<pinConfigs"));
    const int end = text.indexOf(QStringLiteral("</pinConfigs>"), start);
    if (start < 0 || end < 0)
        return QByteArray();
    QString list = text.mid(start, end - start);
    int removed = 0;
    for (const QString &id : pinIds) {
        const QRegularExpression item(QStringLiteral("\\s*<item class_id_reference=[^>]*>\\s*<uniquePinId>") +
                                          QRegularExpression::escape(id) + QStringLiteral("</uniquePinId>.*?</item>"),
                                      QRegularExpression::DotMatchesEverythingOption);
        const int before = list.size();
        list.remove(item);
        removed += list.size() != before;
    }
    if (removed != pinIds.size())
        return QByteArray();
    const QRegularExpression count(QStringLiteral("<count>(\\d+)</count>"));
    const QRegularExpressionMatch match = count.match(list);
    list.replace(match.capturedStart(1), match.capturedLength(1), QString::number(match.captured(1).toInt() - removed));
    text.replace(start, end - start, list);

    // Renumber the objects in order of appearance.
    const QRegularExpression objectId(QStringLiteral("object_id=\"_(\\d+)\""));
    QString renumbered;
    int next = 0;
    int from = 0;
    QRegularExpressionMatchIterator it = objectId.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        renumbered += text.mid(from, m.capturedStart() - from) + QStringLiteral("object_id=\"_%1\"").arg(next++);
        from = m.capturedEnd();
    }
    renumbered += text.mid(from);
    return renumbered.toUtf8();
}

} // namespace app_test
