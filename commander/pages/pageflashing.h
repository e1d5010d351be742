#pragma once
// One flashing started from a page: the flash dialog runs modally; once its worker has ended the probe is
// reconnected, the file closed and the dialog released. A worker that did not stop after Cancel keeps its
// dialog and file until it ends.

#include "commander/flash/flashdialog.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ConnectionManager;
class QFile;
class QWidget;

class PageFlashing : public QObject
{
    Q_OBJECT
public:
    PageFlashing(ConnectionManager *connection, QWidget *page);
    // Waits for a worker still running.
    ~PageFlashing() override;

    // From the dialog's start until its worker has ended and everything is released.
    bool isRunning() const { return m_dialog != nullptr; }

    // Runs the flash dialog over `file` modally; `ended` follows once the worker has ended and the probe is
    // reconnected, told whether the dialog gave up waiting for the worker after Cancel.
    void run(std::unique_ptr<QFile> file, bool verify, bool reset, quint32 address,
             std::function<void(bool abandoned)> ended = {});

signals:
    // isRunning() changed: the dialog opened, or everything is released.
    void runningChanged();

private:
    ConnectionManager *m_connection;
    QWidget *m_page;
    QPointer<FlashDialog> m_dialog; // a child of the page, which may delete it first
    std::unique_ptr<QFile> m_file;
};
