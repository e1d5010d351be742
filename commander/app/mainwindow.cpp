#include "commander/app/mainwindow.h"

#include "commander/app/mainwidget.h"
#include "commander/app/studiosettings.h"
#include "commander/install/recovereepromdialog.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/deviceselector.h"
#include "commander/jlink/dynamiccombobox.h"
#include "commander/pages/dvktab.h"
#include "common/aboutbox.h"
#include "util/screenfit.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace {

const char title[] = "quillon Zirodiriz";
const char programIcon[] = ":/mod/k512_pc_common/icons/commander256.png";

MainWindow *theWindow = nullptr;

} // namespace

MainWindow *MainWindow::instance()
{
    if (theWindow)
        return theWindow;
    // Stored before its contents are built, so the pages may ask for the window while they are made.
    theWindow = new MainWindow;
    theWindow->buildContents();
    theWindow->growToContents();
    return theWindow;
}

MainWindow::MainWindow()
{
    setWindowTitle(QLatin1String(title));
    setWindowIcon(QIcon(QLatin1String(programIcon)));
    resize(768, 580);
}

void MainWindow::buildContents()
{
    m_connection = new ConnectionManager(this);
    m_connection->setSuppressEmuUsbDialog(true);
    connect(m_connection, &ConnectionManager::errorEncountered, this, &MainWindow::showConnectionError);
    createMenus();
    createToolBar();
    m_pageFrame = new MainWidget(m_connection, this);
    setCentralWidget(m_pageFrame);
    connect(m_pageFrame->kitPage(), &DVKTab::recoveryEntryVisible, this, &MainWindow::setRecoveryVisible);
}

// 768 x 580 suits smaller fonts than this platform's: the window grows to show the widest page and the whole
// page list, as far as the screen allows; on a smaller screen the pages scroll.
void MainWindow::growToContents() { util::fitToScreen(this, size().expandedTo(sizeHint())); }

void MainWindow::createMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addSeparator();
    QAction *exit = file->addAction(tr("E&xit"));
    exit->setShortcut(QKeySequence::Quit);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *documentation = help->addAction(tr("Online &Help"));
    documentation->setShortcut(QKeySequence::HelpContents);
    connect(documentation, &QAction::triggered, this, &MainWindow::showDocumentation);
    QAction *aboutAction = help->addAction(tr("&About quillon Zirodiriz"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::about);
    m_recoveryAction = help->addAction(tr("Recover configuration"));
    m_recoveryAction->setVisible(false);
    connect(m_recoveryAction, &QAction::triggered, this, &MainWindow::startEepromRecovery);

    setStatusBar(new QStatusBar(this));
    m_statusLabel = new QLabel(this);
    statusBar()->addPermanentWidget(m_statusLabel);
}

void MainWindow::createToolBar()
{
    m_toolBar = new QToolBar(tr("J-Link"), this);
    m_toolBar->setIconSize(QSize(16, 16));

    m_deviceSelector = new DeviceSelector(m_connection, this);
    m_deviceSelector->allowRefreshWhileConnected(true);
    connect(m_deviceSelector, qOverload<bool>(&DeviceSelector::refreshTriggered), this, &MainWindow::refresh);

    m_connectButton = new QPushButton(tr("Connect"), this);
    m_connectButton->setToolTip(tr("Connect to a J-Link device."));
    connect(m_connectButton, &QPushButton::clicked, m_deviceSelector, &DeviceSelector::toggleJLinkConnection);
    connect(m_connection, &ConnectionManager::jlinkStateChange, this, &MainWindow::jlinkStateChange);

    m_speedBox = new QComboBox(this);
    // Follows its items: "Not Connected" is short in some languages, the speeds are not.
    m_speedBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_speedBox->addItem(tr("Not Connected"));
    m_speedBox->setEnabled(false);
    connect(m_speedBox, qOverload<int>(&QComboBox::activated), this, &MainWindow::changeSpeed);
    auto *speedLabel = new QLabel(tr("J-Link Speed   "), this);

    m_toolBar->addWidget(m_connectButton);
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_deviceSelector->label());
    m_toolBar->addWidget(m_deviceSelector->comboBox());
    m_toolBar->addAction(m_deviceSelector->refreshAction());
    m_toolBar->addSeparator();
    m_toolBar->addWidget(speedLabel);
    m_toolBar->addWidget(m_speedBox);
    m_toolBar->addSeparator();
    addToolBar(m_toolBar);
}

void MainWindow::setRecoveryVisible(bool visible) { m_recoveryAction->setVisible(visible); }

void MainWindow::jlinkStateChange(bool connected, bool)
{
    m_speedBox->clear();
    if (connected) {
        for (int hz : m_connection->getSpeedStrings())
            m_speedBox->addItem(tr("%1 kHz").arg(hz / 1000), hz / 1000);
        m_speedBox->setEnabled(true);
        selectCurrentSpeed();
        m_connectButton->setText(tr("Disconnect"));
        m_statusLabel->setText(m_connection->getFirmwareString());
    } else {
        m_speedBox->addItem(tr("Not Connected"));
        m_speedBox->setEnabled(false);
        m_statusLabel->clear();
        m_connectButton->setText(tr("Connect"));
    }
}

void MainWindow::selectCurrentSpeed()
{
    const int index = m_speedBox->findData(m_connection->getSpeed(), Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        m_speedBox->setCurrentIndex(index);
}

void MainWindow::changeSpeed(int index)
{
    m_connection->setSpeed(m_speedBox->itemData(index).toInt());
    selectCurrentSpeed();
}

void MainWindow::showConnectionError(const QString &text)
{
    QMessageBox::critical(this, QLatin1String(title), text, QMessageBox::Ok);
}

QUrl MainWindow::documentationUrl()
{
    const QString fallback = QUrl::fromLocalFile(QStringLiteral(ZK_README_PATH)).toString();
    return QUrl(readCommanderSetting(QStringLiteral("Help/url"), fallback).toString());
}

void MainWindow::showDocumentation() { QDesktopServices::openUrl(documentationUrl()); }

void MainWindow::about()
{
    AboutBox box;
    const QStringList components = {box.qtComponentText(),
                                    box.componentText(QStringLiteral("JLinkARM"), m_connection->getDllVersionString())};
    box.exec(QLatin1String(title), QStringLiteral("2.81"), 2013, QLatin1String(programIcon), components);
}

void MainWindow::startEepromRecovery()
{
    RecoverEepromDialog dialog(m_connection, this);
    dialog.exec();
}

void MainWindow::refresh(bool listEnabled)
{
    if (!listEnabled)
        m_pageFrame->refresh();
}

// Closing the window is never refused.
void MainWindow::closeEvent(QCloseEvent *) {}
