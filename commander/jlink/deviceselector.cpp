/*
 * Keeps a combo box in step with the probes found on USB and turns its current row into a choice
 * on the ConnectionManager. The list is filled at construction, whenever the popup opens, on
 * refresh and around each press of the connect button. The manager's jlinkStateChange signal
 * disables the box while a probe is connected, and the box's enabled state then serves as the test
 * for "not connected". The connect path refills the list first and compares texts, so that it acts
 * on probes that are still there.
 */
#include "deviceselector.h"

#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/dynamiccombobox.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>

DeviceSelector::DeviceSelector(ConnectionManager *connection, QWidget *parent) :
    QObject(parent), m_connection(connection), m_parentWidget(parent)
{
    m_label = new QLabel(tr("J-Link Device   "), parent);
    m_comboBox = new DynamicComboBox(parent);
    m_comboBox->setToolTip(tr("Use this setting to select which device you wish to connect to.\nHaving several kits "
                              "using the same address may cause problems."));
    // The largest 32-bit number gives the widest text, so the box keeps its width whatever is
    // plugged in.
    m_comboBox->setMinimumContentsLength(serialNumberText(4294967295u).length());
    populateDeviceSelectBox();
    connect(m_comboBox, &DynamicComboBox::showingPopup, this, &DeviceSelector::populateDeviceSelectBox);

    m_refreshAction =
        new QAction(QIcon(QStringLiteral(":/mod/k512_pc_common/icons/refresh_10x10.png")), tr("Refresh"), parent);
    m_refreshAction->setShortcut(QKeySequence::Refresh);
    // The overload without arguments is the private slot; the signal of the same name takes a
    // bool.
    connect(m_refreshAction, &QAction::triggered, this, qOverload<>(&DeviceSelector::refreshTriggered));
    connect(m_connection, &ConnectionManager::jlinkStateChange, this, &DeviceSelector::setConnected);
}

void DeviceSelector::allowRefreshWhileConnected(bool allow) { m_allowRefreshWhileConnected = allow; }

QString DeviceSelector::usbAddressText(uint usbAddress) { return tr("USB #%1").arg(usbAddress); }

QString DeviceSelector::serialNumberText(uint serialNumber) { return tr("S/N %1").arg(serialNumber); }

// Rewrites rows in place and finds the earlier selection again by its text. If that probe is gone,
// the current row may now show another one, which toggleJLinkConnection() checks for. If two rows
// have the remembered text, the later one is selected.
void DeviceSelector::populateDeviceSelectBox()
{
    const QString remembered = m_comboBox->currentText();
    const QList<EmulatorEntry> probes = m_connection->getEmulatorList();
    while (m_comboBox->count() > probes.size())
        m_comboBox->removeItem(m_comboBox->count() - 1);
    for (int i = 0; i < probes.size(); ++i) {
        const EmulatorEntry &probe = probes.at(i);
        // The placeholder serial number marks a probe that is addressed by USB number, so the row
        // shows and stores that number instead.
        const bool byAddress = probe.serialNumber == ConnectionManager::UsbAddressZeroSerialNumber;
        const uint data = byAddress ? probe.usbAddress : probe.serialNumber;
        const QString text = byAddress ? usbAddressText(data) : serialNumberText(data);
        if (i < m_comboBox->count())
            m_comboBox->setItemText(i, text);
        else
            m_comboBox->addItem(text);
        m_comboBox->setItemData(i, data);
        if (text == remembered)
            m_comboBox->setCurrentIndex(i);
    }
}

void DeviceSelector::setJlinkDevice(int row)
{
    const uint data = m_comboBox->itemData(row).toUInt();
    // The row's data is a bare number, so the text tells which kind it is: "USB #2" with data 2
    // selects address 2, "S/N 2" selects serial number 2.
    if (m_comboBox->itemText(row) == usbAddressText(data))
        m_connection->setUSBAddr(int(data));
    else
        m_connection->setSerialNumber(data);
}

bool DeviceSelector::applyCurrentDevice()
{
    const int row = m_comboBox->currentIndex();
    if (row < 0)
        return false;
    setJlinkDevice(row);
    return true;
}

void DeviceSelector::setConnected(bool connected, bool)
{
    m_comboBox->setEnabled(!connected);
    m_refreshAction->setEnabled(!connected || m_allowRefreshWhileConnected);
}

void DeviceSelector::refreshTriggered()
{
    // While connected the list is left alone, but listeners still get the signal, with false.
    if (m_comboBox->isEnabled())
        populateDeviceSelectBox();
    emit refreshTriggered(m_comboBox->isEnabled());
}

void DeviceSelector::toggleJLinkConnection()
{
    if (m_connection->isOpen()) {
        m_connection->jlinkDisconnect();
        populateDeviceSelectBox();
        return;
    }
    const QString before = m_comboBox->currentText();
    populateDeviceSelectBox();
    const QString after = m_comboBox->currentText();
    // Stops when the refill changed the selection: if "S/N 1001" was unplugged and its row now
    // reads "S/N 1002", connecting would open a probe the user did not pick. An empty text before
    // means that nothing was selected yet, so the new row is accepted.
    if (!before.isEmpty() && before != after) {
        QMessageBox::warning(m_parentWidget, tr("Device unavailable"),
                             tr("The selected device (%1) is no longer available.\nPlease reconnect it or select "
                                "another device.")
                                 .arg(before),
                             QMessageBox::Ok);
        return;
    }
    // -1 as uint is 4294967295, so this matches the row "S/N 4294967295". The warning does not
    // stop the connect.
    if (after == serialNumberText(uint(ConnectionManager::invalidSerialNumber()))) {
        QMessageBox::warning(m_parentWidget, tr("Invalid serial number"),
                             tr("Current kit (%1) does not support serial number addressing.\nPlease switch the "
                                "address mode back to %2.")
                                 .arg(after, tr("USB #%1").arg(QStringLiteral("0-3"))),
                             QMessageBox::Ok);
    }
    const int current = m_comboBox->currentIndex();
    for (int i = 0; i < m_comboBox->count(); ++i) {
        // Warns once, however many rows have the same text, and then goes on to connect.
        if (i != current && m_comboBox->itemText(i) == after) {
            QMessageBox::warning(m_parentWidget, tr("Duplicate kits"),
                                 tr("Several of the connected kits have the same address (%1).\nPlease disconnect "
                                    "duplicate kits or change their address mode.")
                                     .arg(after),
                                 QMessageBox::Ok);
            break;
        }
    }
    if (applyCurrentDevice())
        m_connection->jlinkConnect();
}
