/*
 * Installs a static message handler that appends to the capture registered in current(), and puts
 * the previous handler back at the end. Captured messages are not passed on to that handler. There
 * is one current() for the process, so captures must not overlap.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Collects the Qt log messages written while it exists, from any thread.
class MessageCapture
{
public:
    MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handle))
    {
        QMutexLocker locker(&lock());
        current() = this;
    }
    ~MessageCapture()
    {
        // The handler goes first, then the pointer is cleared under the lock: a thread still
        // inside handle() either finishes its append before the list is destroyed or finds no
        // capture.
        qInstallMessageHandler(m_previous);
        QMutexLocker locker(&lock());
        current() = nullptr;
    }

    bool contains(QtMsgType type, const QString &text) const
    {
        QMutexLocker locker(&lock());
        for (const auto &message : m_messages) {
            if (message.first == type && message.second.contains(text))
                return true;
        }
        return false;
    }
    int count(QtMsgType type) const
    {
        QMutexLocker locker(&lock());
        int n = 0;
        for (const auto &message : m_messages)
            n += message.first == type ? 1 : 0;
        return n;
    }
    QList<QPair<QtMsgType, QString>> m_messages;

private:
    static MessageCapture *&current()
    {
        static MessageCapture *capture = nullptr;
        return capture;
    }
    static QMutex &lock()
    {
        static QMutex mutex;
        return mutex;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker locker(&lock());
        if (current())
            current()->m_messages.append(qMakePair(type, text));
    }

    QtMessageHandler m_previous;
};
