/*
 * Lists the files in a connected kit's FLASH folder and lets the user delete one or upload a host
 * file under a short name. Each connection change decides whether the kit has a file system; the
 * answer, kept in m_fileSystem, governs the buttons and the listing. An upload hands an opened
 * file to a dialog with a worker, and m_dialog stays set until that worker has ended. While it is
 * set the buttons stay off and a connection change does not list the folder; uploadEnded then
 * catches up with whatever state the connection has reached.
 */
#include "commander/pages/filetab.h"

#include "commander/flash/workerend.h"
#include "commander/identity/boardinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/kitproto/qxlink_commands.h"
#include "commander/pages/pagefile.h"
#include "commander/pages/uploaddialog.h"
#include "commander/pages/uploadthread.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Compared with <=, so board 4020 itself counts as having no file system and 4021 is the first
// number that does.
constexpr quint16 LastKitWithoutFileSystem = 4020;
constexpr int NameColumnWidth = 250;
constexpr int MaxBaseName = 8;
constexpr int MaxSuffix = 3;

QString title() { return QStringLiteral("quillon Zirodiriz"); }

// Turns a bare name into the path the kit's delete command gets: app.bin becomes \FLASH\app.bin.
QString kitPath(const QString &name) { return QStringLiteral("\\FLASH\\") + name; }

// The kit's file system takes short names: at most 8 characters up to the first dot, at most 3 after it and
// no further dot.
bool isShortName(const QString &fileName)
{
    const int dot = fileName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    // Everything after the first dot is the suffix. For a.b.c that is b.c, which fits the limit of
    // 3 and is refused only by the check for a further dot.
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    return base.size() <= MaxBaseName && suffix.size() <= MaxSuffix && !suffix.contains(QLatin1Char('.'));
}

} // namespace

FileTab::FileTab(ConnectionManager *connection, QWidget *parent) : QWidget(parent), m_connection(connection)
{
    auto *fileBox = new QGroupBox(tr("Remote Files"));
    auto *grid = new QGridLayout(fileBox);
    grid->setColumnStretch(0, 1);
    m_files = new QTreeWidget;
    m_files->setColumnCount(2);
    m_files->setAnimated(true);
    // A flat list: no room kept for branches.
    m_files->setRootIsDecorated(false);
    auto *header = new QTreeWidgetItem;
    header->setText(0, tr("Filename"));
    header->setText(1, tr("Size"));
    header->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_files->setHeaderItem(header);
    m_files->setColumnWidth(0, NameColumnWidth);
    m_files->setSortingEnabled(true);
    grid->addWidget(m_files, 0, 0, 1, 4);
    m_deleteButton = new QPushButton(tr("Delete File"));
    m_uploadButton = new QPushButton(tr("Upload File"));
    m_refreshButton = new QPushButton(tr("Refresh"));
    grid->addWidget(m_deleteButton, 1, 1);
    grid->addWidget(m_uploadButton, 1, 2);
    grid->addWidget(m_refreshButton, 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileBox);
    layout->addStretch(1);

    if (m_connection)
        connect(m_connection, &ConnectionManager::jlinkStateChange, this, &FileTab::jlinkStateChange);
    connect(m_deleteButton, &QPushButton::clicked, this, &FileTab::deleteFile);
    connect(m_uploadButton, &QPushButton::clicked, this, &FileTab::uploadFile);
    connect(m_refreshButton, &QPushButton::clicked, this, &FileTab::refreshFiles);
    // Puts the page in the disconnected state until the manager reports a kit. It fills the tree
    // and switches the buttons, so it has to come after both are built.
    jlinkStateChange(false, false);
}

FileTab::~FileTab()
{
    // Only a page closed while a worker still runs gets here with one: the dialog waits for it.
    delete m_dialog;
    // Deleted after the dialog, because the worker may use the file until the dialog has finished
    // waiting for it.
    delete m_file;
}

void FileTab::setButtonsEnabled(bool enabled)
{
    // Nothing else talks to the kit's files while an upload's worker may still run.
    enabled = enabled && !isUploading();
    for (QPushButton *button : {m_deleteButton, m_uploadButton, m_refreshButton})
        button->setEnabled(enabled);
}

// The notice is an ordinary row of the file tree. The caller leaves the buttons off with it, so
// the text cannot be picked as a file to delete.
void FileTab::showNotice(const QString &text)
{
    m_files->clear();
    auto *item = new QTreeWidgetItem(m_files);
    item->setText(0, text);
}

void FileTab::jlinkStateChange(bool connected, bool kit)
{
    m_fileSystem = false;
    if (!connected || !kit) {
        showNotice(tr("Connect kit to browse files."));
    } else {
        // The board number is read anew before it is compared, since another kit may have been
        // plugged in since the last change.
        BoardInfo *board = m_connection ? m_connection->getBoardInfo() : nullptr;
        if (board)
            board->updateInfo();
        if (!board || board->boardId() <= LastKitWithoutFileSystem) {
            showNotice(tr("No filesystem available on STK."));
        } else {
            // Recorded even during an upload, when the listing is skipped: uploadEnded looks at
            // this flag and lists the folder then.
            m_fileSystem = true;
            if (!isUploading())
                refreshFiles();
        }
    }
    setButtonsEnabled(m_fileSystem);
}

void FileTab::refreshFiles()
{
    m_files->clear();
    QxlinkDirEntry *list = qxlink_list_dir(0, 0, "FLASH");
    for (const QxlinkDirEntry *entry = list; entry; entry = entry->next) {
        if (!entry->name || (entry->attribute & QXLINK_ATTR_FOLDER))
            continue;
        // The row is filled before it joins the sorted tree, so it is placed by its final values.
        // The size is stored as a number, not text, so 900 sorts below 4096.
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::fromLatin1(entry->name));
        item->setData(1, Qt::DisplayRole, uint(entry->size));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        m_files->addTopLevelItem(item);
    }
    // The rows hold their own converted copies of the names, so the kit's list can be released
    // here.
    qxlink_free_dir(list);
}

void FileTab::deleteFile()
{
    QTreeWidgetItem *item = m_files->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    if (QMessageBox::question(this, title(), tr("This will permanently delete the file:\n\n%1\n\n").arg(name),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // Zero means the kit deleted the file. Deleting the item also takes its row out of the tree,
    // so the folder is not listed again; on failure the row stays.
    if (qxlink_delete_file(0, 0, kitPath(name).toLatin1().constData()) == 0)
        delete item;
    else
        QMessageBox::critical(this, title(), tr("An error was encountered while deleting file:\n\n%1\n\n").arg(name),
                              QMessageBox::Ok);
}

void FileTab::uploadFile()
{
    if (isUploading())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Flash File"), QStringLiteral("."), tr("Binary Files (*.bin)"));
    if (path.isEmpty())
        return;
    const QString fileName = QFileInfo(path).fileName();
    if (!isShortName(fileName)) {
        QMessageBox::warning(this, tr("Invalid filename"),
                             tr("Filename cannot be more than 8 + 3 (name + extension) characters long."),
                             QMessageBox::Ok);
        return;
    }
    std::unique_ptr<QFile> file = openPageFile(this, path, tr("Failed to open file:\n%1"));
    if (!file)
        return;
    // The page takes over the file from the local pointer, since the worker may still need it
    // after this method has returned.
    m_file = file.release();
    m_dialog = new UploadDialog(m_file, fileName);
    setButtonsEnabled(false);
    m_dialog->exec();
    // A worker that did not stop after Cancel keeps its file and dialog until it ends.
    commander::whenThreadEnded(m_dialog->worker(), this, [this] { uploadEnded(); });
}

void FileTab::uploadEnded()
{
    m_file->close();
    delete m_dialog;
    // Must be null before the lines below: while it is set isUploading() is true and
    // setButtonsEnabled() would keep the buttons off.
    m_dialog = nullptr;
    delete m_file;
    m_file = nullptr;
    if (m_fileSystem)
        refreshFiles();
    setButtonsEnabled(m_fileSystem);
}
