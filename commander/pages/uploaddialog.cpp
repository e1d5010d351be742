/*
 * Shows the progress of one upload and closes itself when the worker reports completion. The
 * worker runs on its own thread, so its signals arrive queued and the slots run on the GUI thread.
 * An error is only shown; the dialog stays open until it is dismissed.
 */
#include "commander/pages/uploaddialog.h"

#include "commander/clock/clock.h"
#include "commander/flash/progresslayout.h"
#include "commander/pages/uploadthread.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

// Builds the path on the kit from the bare name, so "a.bin" becomes \FLASH\a.bin. The thread is
// started last, when the signals are connected, so no early progress or error is missed.
UploadDialog::UploadDialog(QFile *file, const QString &fileName) :
    m_progress(new QProgressBar), m_thread(new UploadThread(file, QStringLiteral("\\FLASH\\") + fileName))
{
    commander::layOutProgressDialog(this, tr("Uploading file..."), new QLabel(tr("Uploading file")), m_progress,
                                    new QPushButton(tr("Cancel")));

    connect(m_thread, &UploadThread::uploadComplete, this, &UploadDialog::uploadComplete);
    connect(m_thread, &UploadThread::updateProgress, m_progress, &QProgressBar::setValue);
    connect(m_thread, &UploadThread::errorEncountered, this, &UploadDialog::displayError);
    m_thread->start(QThread::InheritPriority);
}

UploadDialog::~UploadDialog()
{
    // Destroying a running thread would end the program.
    m_thread->wait();
    delete m_thread;
}

// Also true for a thread that is not running for any other reason, so waiting for it cannot hang.
bool UploadDialog::workerEnded() const { return m_thread->isFinished() || !m_thread->isRunning(); }

void UploadDialog::uploadComplete() { accept(); }

void UploadDialog::displayError(const QString &text)
{
    // A worker left running after Cancel has nobody to tell any more.
    if (!isVisible())
        return;
    QMessageBox::critical(this, QStringLiteral("quillon Zirodiriz"), text, QMessageBox::Ok);
}

// Replaces QDialog's handling, so Escape and the window's close button also stop the worker. The
// dialog closes even when the wait times out; the warning is the only difference.
void UploadDialog::reject()
{
    m_thread->requestStop();
    if (!commander::sharedClock()->waitForThread(m_thread, ShutdownWaitMs))
        QMessageBox::warning(this, QStringLiteral("quillon Zirodiriz"), tr("Could not shut down uploading process."),
                             QMessageBox::Ok);
    QDialog::reject();
}
