#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the calculator's debug messages (category "zk.xo") while it lives. With enable, the
// category's debug level is switched on for that time; without, the category stays at its default.
class XoMessages
{
public:
    explicit XoMessages(bool enable = true);
    ~XoMessages();
    XoMessages(const XoMessages &) = delete;
    XoMessages &operator=(const XoMessages &) = delete;

    const QStringList &messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
    bool m_enabled;
};

// A file with that text in the folder; returns its path.
QString writeFixture(const QString &folder, const QString &name, const QByteArray &text);
