/*
 * Keeps the file and the dialog as members across one flashing, because the worker may outlast the
 * modal loop. run() blocks in exec(), then leaves the cleanup to a callback for the worker's end.
 */
#include "commander/pages/pageflashing.h"

#include "commander/flash/flashdialog.h"
#include "commander/flash/flashthread.h"
#include "commander/flash/workerend.h"
#include "commander/jlink/connectionmanager.h"

#include <QFile>

PageFlashing::PageFlashing(ConnectionManager *connection, QWidget *page) :
    QObject(page), m_connection(connection), m_page(page)
{}

// This body runs before the members are destroyed, so the dialog goes while the file it points to
// still exists.
PageFlashing::~PageFlashing() { delete m_dialog; }

void PageFlashing::run(std::unique_ptr<QFile> file, bool verify, bool reset, quint32 address,
                       std::function<void(bool abandoned)> ended)
{
    // A call during a flashing, or with a null file, is dropped and `ended` is not called.
    if (isRunning() || !file)
        return;
    m_file = std::move(file);
    m_dialog = new FlashDialog(m_connection, m_file.get(), verify, reset, address, m_page);
    emit runningChanged();
    m_dialog->exec();
    // Read before the cleanup, which deletes the dialog before `ended` receives the value.
    const bool abandoned = m_dialog->workerAbandoned();
    commander::whenThreadEnded(m_dialog->worker(), this, [this, abandoned, ended] {
        // The probe is reconnected after every flashing, successful or not.
        if (m_connection)
            m_connection->reConnect();
        m_file->close();
        m_file.reset();
        delete m_dialog;
        m_dialog = nullptr;
        emit runningChanged();
        if (ended)
            ended(abandoned);
    });
}
