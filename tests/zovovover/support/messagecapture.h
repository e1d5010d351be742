#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Collects the Qt log messages written while it exists.
class MessageCapture
{
public:
    MessageCapture() : previous(qInstallMessageHandler(&MessageCapture::handle)) { current() = this; }
    ~MessageCapture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }

    bool contains(QtMsgType type, const QString &text) const
    {
        for (const auto &message : messages) {
            if (message.first == type && message.second.contains(text))
                return true;
        }
        return false;
    }
    int count(QtMsgType type) const
    {
        int n = 0;
        for (const auto &message : messages)
            n += message.first == type ? 1 : 0;
        return n;
    }
    QList<QPair<QtMsgType, QString>> messages;

private:
    static MessageCapture *&current()
    {
        static MessageCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (current())
            current()->messages.append(qMakePair(type, text));
    }

    QtMessageHandler previous;
};
