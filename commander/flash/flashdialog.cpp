#include "commander/flash/flashdialog.h"

#include "commander/clock/clock.h"
#include "commander/flash/flashthread.h"
#include "commander/flash/progresslayout.h"
#include "commander/identity/boardinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "loaderimages.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr quint32 NorAddressesAbove = 0x80000000;
constexpr quint16 NorFlashKit = 5121;

} // namespace

FlashDialog::FlashDialog(ConnectionManager *connection, QIODevice *file, bool verify, bool reset, quint32 startAddress,
                         QWidget *parent) :
    QDialog(parent),
    m_label(new QLabel(tr("Starting Worker Thread..."))), m_progress(new QProgressBar),
    m_thread(new FlashThread(connection, file, verify, reset, startAddress))
{
    commander::layOutProgressDialog(this, tr("Flashing UVK32..."), m_label, m_progress, new QPushButton(tr("Cancel")));

    connect(m_thread, &FlashThread::flashingComplete, this, &QDialog::accept);
    connect(m_thread, &FlashThread::updateLabel, m_label, &QLabel::setText);
    connect(m_thread, &FlashThread::updateProgress, m_progress, &QProgressBar::setValue);
    connect(m_thread, &FlashThread::errorEncountered, this, &FlashDialog::displayError);

    // The development kit's external NOR flash lies above 0x80000000; its loader also programs the
    // internal flash and stays chosen for the rest of the run.
    if (startAddress > NorAddressesAbove && connection && connection->getBoardInfo() &&
        connection->getBoardInfo()->boardId() == NorFlashKit)
        setFlashLoaderPath(QLatin1String(kNorLoaderResource));
    m_thread->start(QThread::InheritPriority);
}

FlashDialog::~FlashDialog()
{
    // Destroying a running thread would end the program.
    m_thread->wait();
    delete m_thread;
}

bool FlashDialog::workerEnded() const { return m_thread->isFinished() || !m_thread->isRunning(); }

void FlashDialog::displayError(const QString &text)
{
    // A worker left running after Cancel has nobody to tell any more.
    if (!isVisible())
        return;
    QMessageBox::critical(this, QStringLiteral("quillon Zirodiriz"), text, QMessageBox::Ok);
    done(0);
}

void FlashDialog::reject()
{
    m_thread->cancel();
    m_abandoned = !commander::sharedClock()->waitForThread(m_thread, ShutdownWaitMs);
    if (m_abandoned)
        QMessageBox::warning(this, QStringLiteral("quillon Zirodiriz"),
                             tr("Error: Could not shut down flashing process."), QMessageBox::Ok);
    done(0);
}
