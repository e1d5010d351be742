/*
 * Leads the user through a recovery in a chain of slots. startRecovery() runs a worker that fills
 * a temporary file, and its signal brings the serial number to verifySerialNo(), which compares it
 * with the typed one and opens the install dialog on that file. A finished install ends the whole
 * process in recoverySuccesful(), while a worker error closes this dialog with -1. The worker and
 * its file are members replaced on each attempt, and the worker must have ended before either is
 * deleted.
 */
#include "commander/install/recovereepromdialog.h"

#include "commander/install/installdialog.h"
#include "commander/install/recovereepromthread.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>

// The widgets are made without a parent; adding them to the layout or the button box hands them to
// the dialog, which then deletes them.
RecoverEepromDialog::RecoverEepromDialog(ConnectionManager *connection, QWidget *parent) :
    QDialog(parent), m_layout(new QGridLayout(this)), m_path(new QLineEdit), m_browse(new QPushButton(tr("Browse..."))),
    m_recover(new QPushButton(tr("Recover"))), m_connection(connection)
{
    setWindowTitle(tr("Recovery required"));
    m_layout->setRowStretch(0, 1);
    m_layout->setColumnStretch(0, 1);
    auto *text =
        new QLabel(tr("You need to recover your board configuration. Contact Vorsande to receive a recovery file."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_layout->addWidget(text, 0, 0, 1, 2);
    m_layout->addWidget(new QLabel(tr("Recovery file")), 1, 0);
    m_layout->addWidget(m_path, 2, 0);
    m_layout->addWidget(m_browse, 2, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // The action role keeps a click from closing the dialog, which has to stay open while the
    // worker runs and for its later questions.
    buttons->addButton(m_recover, QDialogButtonBox::ActionRole);
    m_layout->addWidget(buttons, 3, 0, 1, 2);

    // 400 x 150, taller when the wrapped text needs it (larger fonts).
    const int needed = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(400) : 0;
    resize(400, qMax(150, needed));

    connect(m_browse, &QPushButton::clicked, this, &RecoverEepromDialog::browseFilesForRecovery);
    connect(m_recover, &QPushButton::clicked, this, &RecoverEepromDialog::startRecovery);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

RecoverEepromDialog::~RecoverEepromDialog()
{
    // The thread is a child of the dialog: it must have ended before it is destroyed.
    endThread();
}

// Blocks the calling thread until the worker is done; it does not ask it to stop. Without a
// worker, or with one already finished, it returns at once.
void RecoverEepromDialog::endThread()
{
    if (m_thread)
        m_thread->wait();
}

void RecoverEepromDialog::browseFilesForRecovery()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Recover Configuration"), QStringLiteral("."),
                                                      tr("Recovery Packages (*.qxr)"));
    // A cancelled file dialog gives an empty path, and the text already in the field is kept.
    if (!path.isEmpty())
        m_path->setText(path);
}

void RecoverEepromDialog::startRecovery()
{
    // One recovery at a time.
    if (m_thread && m_thread->isRunning())
        return;
    // The old worker goes before the file it was given. Each attempt gets a new temporary file, so
    // nothing from an earlier one can remain in it.
    delete m_thread;
    m_thread = nullptr;
    delete m_output;
    m_output = new QTemporaryFile(this);
    m_thread = new RecoverEepromThread(m_path->text(), m_output, m_connection, this);
    connect(m_thread, &RecoverEepromThread::errorEncountered, this, &RecoverEepromDialog::displayError);
    connect(m_thread, &RecoverEepromThread::recoverFileReady, this, &RecoverEepromDialog::verifySerialNo);
    m_thread->start(QThread::InheritPriority);
}

void RecoverEepromDialog::displayError(const QString &text)
{
    // An error that arrives after the dialog was closed shows no message and does not close it a
    // second time.
    if (!isVisible())
        return;
    QMessageBox::critical(this, QStringLiteral("quillon Zirodiriz"), text, QMessageBox::Ok);
    // The worker is waited for before done(), so exec() does not return to the caller while it
    // still runs. The -1 differs from both Accepted (1) and Rejected (0).
    endThread();
    done(-1);
}

void RecoverEepromDialog::verifySerialNo(int serialNumber)
{
    // A result that arrives after the dialog was closed is dropped.
    if (!isVisible())
        return;
    bool ok = false;
    // The upper limit of 999999999 admits nine digits and fits an int. The flag is needed because
    // a cancelled input returns a number as well.
    const int typed = QInputDialog::getInt(this, tr("Enter Serial Number"),
                                           tr("Enter the serial number of the currently connected kit.\nThe serial "
                                              "number is a 9 digit number printed on the PCB (either front or back) "
                                              "of your kit."),
                                           0, 0, 999999999, 1, &ok);
    if (!ok)
        return;
    // After a mismatch, as after a cancel, this dialog stays open, so another file or number can
    // be tried.
    if (typed != serialNumber) {
        QMessageBox::warning(this, tr("Wrong kit"),
                             tr("This recovery package is not for this kit.\nCheck that you entered the correct "
                                "serial number and contact Vorsande support for a valid recovery package."));
        return;
    }
    // The worker starts inside this constructor, before the connections below exist. Nothing is
    // missed, because its completion is queued and delivered once exec() runs the event loop.
    InstallDialog install(m_output, m_connection, this);
    connect(&install, &InstallDialog::installComplete, this, &RecoverEepromDialog::recoverySuccesful);
    connect(&install, &InstallDialog::installComplete, &install, &QDialog::accept);
    // Returns here after a failed install, with this dialog still open. After a successful one
    // recoverySuccesful() ends the process from within this call.
    install.exec();
}

// Meant to run as a directly connected slot of the install dialog: sender() finds that dialog, and
// a plain call would skip the wait for its worker.
void RecoverEepromDialog::recoverySuccesful()
{
    QMessageBox::warning(this, QStringLiteral("quillon Zirodiriz"),
                         tr("The kit configuration was successfully recovered.\n\nquillon Zirodiriz and your kit must "
                            "be restarted to complete the process!\nquillon Zirodiriz will now quit."));
    // The process ends here: the install worker, which reported its end, must have left its run first.
    if (auto *install = qobject_cast<InstallDialog *>(sender()))
        install->waitForWorker();
    std::fflush(nullptr);
    // exit() does not unwind the stack, so the destructors of the two open dialogs, which would
    // wait for their threads, do not run. That is why the wait above is made explicitly.
    std::exit(0);
}
