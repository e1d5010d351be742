/*
 * Lists the demos found for a connected kit and flashes the selected one. A connection change
 * rebuilds the tree from the finder and stores each demo's paths and description in its row, so
 * later clicks work from the row alone. Starting a demo checks the debug mode, takes the paths
 * from the current row and flashes the main image; the completion callback then starts the
 * optional second one. The start button depends on two states, whether demos are listed and
 * whether flashing runs, and is set again when either changes.
 */
#include "commander/pages/demotab.h"

#include "commander/identity/boardinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/pages/demo.h"
#include "commander/pages/demofinder.h"
#include "commander/pages/pagefile.h"
#include "commander/pages/pageflashing.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int NameColumnWidth = 100;
// Numbered like the debug mode box of the board page: 0 In, 1 Out, 2 MCU, 3 Off.
constexpr quint16 McuDebugMode = 2;
// What is stored with a demo's row, in the user role of these columns.
constexpr int BinaryPathColumn = 0;
constexpr int DescriptionColumn = 1;
// Lies past the two columns the tree shows, so this path is kept with the row without a cell of
// its own.
constexpr int EbinPathColumn = 2;

QString title() { return QStringLiteral("quillon Zirodiriz"); }

} // namespace

DemoTab::DemoTab(ConnectionManager *connection, QWidget *parent) :
    QWidget(parent), m_connection(connection), m_finder(new DemoFinder(connection, this)),
    m_flashing(new PageFlashing(connection, this))
{
    auto *group = new QGroupBox(tr("Demos"));
    auto *grid = new QGridLayout(group);
    grid->setColumnStretch(0, 1);
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Name"), tr("Description")});
    m_tree->setAnimated(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setColumnWidth(0, NameColumnWidth);
    grid->addWidget(m_tree, 0, 0, 1, 2);
    m_description = new QTextEdit;
    m_description->setReadOnly(true);
    grid->addWidget(m_description, 1, 0, 1, 2);
    m_startButton = new QPushButton(tr("Start!"));
    grid->addWidget(m_startButton, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    if (m_connection)
        connect(m_connection, &ConnectionManager::jlinkStateChange, this, &DemoTab::jlinkStateChange);
    connect(m_tree, &QTreeWidget::clicked, this, &DemoTab::updateDescription);
    connect(m_startButton, &QPushButton::clicked, this, &DemoTab::startDemo);
    connect(m_flashing, &PageFlashing::runningChanged, this, &DemoTab::applyStartState);
    // Comes last because it fills the tree and sets the button created above.
    jlinkStateChange(false, false);
}

bool DemoTab::isFlashing() const { return m_flashing->isRunning(); }

// The button stays off while the tree holds only a notice, since such a row carries no path to
// flash.
void DemoTab::applyStartState() { m_startButton->setEnabled(m_demosListed && !isFlashing()); }

void DemoTab::addNotice(const QString &text)
{
    auto *item = new QTreeWidgetItem(m_tree);
    item->setText(1, text);
}

void DemoTab::jlinkStateChange(bool connected, bool kit)
{
    m_tree->clear();
    m_demosListed = false;
    if (connected && kit)
        populateDemos();
    else
        addNotice(tr("Not connected to a kit."));
    applyStartState();
}

void DemoTab::populateDemos()
{
    m_finder->updateDemos();
    const QIcon icon(QStringLiteral(":/mod/k512_pc_common/graphics/ZK_ICONS_Pellow.png"));
    for (const Demo *demo : m_finder->getDemos()) {
        if (!demo->isValid())
            continue;
        auto *item = new QTreeWidgetItem(m_tree);
        item->setIcon(0, icon);
        item->setText(0, demo->name());
        item->setText(1, demo->summary());
        // The row keeps the strings and not the Demo, which the finder deletes on its next update.
        item->setData(BinaryPathColumn, Qt::UserRole, demo->binaryPath());
        item->setData(DescriptionColumn, Qt::UserRole, demo->description());
        item->setData(EbinPathColumn, Qt::UserRole, demo->ebinPath());
        m_demosListed = true;
    }
    if (!m_demosListed) {
        addNotice(tr("No included demos. Use the onboard flash utility."));
        m_tree->resizeColumnToContents(0);
    }
}

void DemoTab::updateDescription(const QModelIndex &)
{
    // Goes by the current row, not the index passed in. A notice row has no stored description, so
    // the text shown before stays.
    const QTreeWidgetItem *item = m_tree->currentItem();
    const QString description = item ? item->data(DescriptionColumn, Qt::UserRole).toString() : QString();
    if (!description.isEmpty())
        m_description->setText(description);
}

void DemoTab::startDemo()
{
    if (isFlashing())
        return;
    BoardInfo *board = m_connection ? m_connection->getBoardInfo() : nullptr;
    if (board) {
        board->updateInfo();
        if (board->debugMode() != McuDebugMode &&
            QMessageBox::warning(this, title(),
                                 tr("Debug mode is not set to 'MCU'.\nAre you sure that you wish to proceed?"),
                                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
    }
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item) {
        QMessageBox::warning(this, title(), tr("You must select a demo."), QMessageBox::Ok);
        return;
    }
    // With main.bin and main.ebin, the first goes to address 0 and the second then to 0x8C000000.
    // Without an .ebin the stored path is empty and the chain ends after the first image.
    flashImage(item->data(BinaryPathColumn, Qt::UserRole).toString(), 0,
               item->data(EbinPathColumn, Qt::UserRole).toString());
}

// Flashes one image with verify off and reset on; `next`, when not empty, follows at the NOR flash.
void DemoTab::flashImage(const QString &path, quint32 address, const QString &next)
{
    std::unique_ptr<QFile> file = openPageFile(this, path, tr("Failed to open file:\n%1"));
    if (!file)
        return;
    // Ownership of the open file passes to the flashing object. The lambda holds its own copy of
    // `next`, since the callback may run after this call has returned. The second call passes an
    // empty `next`, so at most two images follow each other.
    m_flashing->run(std::move(file), false, true, address, [this, next](bool abandoned) {
        // A worker that outlived its dialog ends the demo: its second part would start long after the user
        // gave up on the first.
        if (!next.isEmpty() && !abandoned)
            flashImage(next, NorFlashAddress, QString());
    });
}
