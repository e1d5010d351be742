#include "commander/install/installdialog.h"

#include "commander/flash/progresslayout.h"
#include "commander/install/installthread.h"
#include "commander/jlink/connectionmanager.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

InstallDialog::InstallDialog(QFile *file, ConnectionManager *connection, QWidget *parent) :
    QDialog(parent), m_connection(connection), m_label(new QLabel(tr("Examining Package..."))),
    m_progress(new QProgressBar), m_thread(new InstallThread(file, connection))
{
    commander::layOutProgressDialog(this, tr("Installing package..."), m_label, m_progress);

    // One queued call for both: as two, the dialog could end between them, its exec() return, and the
    // caller destroy it before the completion reached it.
    connect(m_thread, &InstallThread::installComplete, this, [this] {
        accept();
        emit installComplete();
    });
    connect(m_thread, &InstallThread::updateProgress, m_progress, &QProgressBar::setValue);
    connect(m_thread, &InstallThread::updateLabel, m_label, &QLabel::setText);
    connect(m_thread, &InstallThread::errorEncountered, this, &InstallDialog::displayError);
    connect(m_thread, &QThread::finished, this, &QDialog::accept);
    connect(m_thread, &QThread::finished, this, &InstallDialog::releaseStateChanges);
    // The worker reconnects the probe; the pages must not use the kit while it runs.
    if (m_connection) {
        m_connection->holdStateChanges();
        m_holdsStateChanges = true;
    }
    m_thread->start(QThread::InheritPriority);
}

InstallDialog::~InstallDialog()
{
    // A running thread must not be destroyed.
    waitForWorker();
    delete m_thread;
    releaseStateChanges();
}

void InstallDialog::waitForWorker() { m_thread->wait(); }

void InstallDialog::releaseStateChanges()
{
    if (!m_holdsStateChanges)
        return;
    m_holdsStateChanges = false;
    m_connection->releaseStateChanges();
}

void InstallDialog::displayError(const QString &text)
{
    QMessageBox::critical(this, QStringLiteral("quillon Zirodiriz"), text, QMessageBox::Ok);
}

void InstallDialog::reject()
{
    // Neither Escape nor the close button ends an install.
}
