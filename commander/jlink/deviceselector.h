#pragma once

#include <QObject>
#include <QString>

class ConnectionManager;
class DynamicComboBox;
class QAction;
class QLabel;
class QWidget;

// Chooses the probe on USB that the window connects to and runs the tool bar's connect button. Its
// three widgets (label, list, refresh action) go on the tool bar; the list names each probe by USB
// address or serial number and is filled again whenever it opens.
class DeviceSelector : public QObject
{
    Q_OBJECT

public:
    DeviceSelector(ConnectionManager *connection, QWidget *parent);

    QLabel *label() const { return m_label; }
    DynamicComboBox *comboBox() const { return m_comboBox; }
    QAction *refreshAction() const { return m_refreshAction; }

    void allowRefreshWhileConnected(bool allow);

    static QString usbAddressText(uint usbAddress);
    static QString serialNumberText(uint serialNumber);

    // Selects the current row's probe on the connection; false when there is no current row.
    bool applyCurrentDevice();

signals:
    // Whether the list is enabled, that is whether no probe is connected.
    void refreshTriggered(bool listEnabled);

public slots:
    void toggleJLinkConnection();
    void populateDeviceSelectBox();

private slots:
    void refreshTriggered();
    void setConnected(bool connected, bool kit);
    void setJlinkDevice(int row);

private:
    ConnectionManager *m_connection;
    QWidget *m_parentWidget;
    bool m_allowRefreshWhileConnected = false;
    QLabel *m_label;
    DynamicComboBox *m_comboBox;
    QAction *m_refreshAction;
};
