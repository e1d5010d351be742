#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <mutex>
#include <optional>
#include <utility>

class BoardInfo;
class QMutex;

// One probe seen on USB.
struct EmulatorEntry
{
    quint32 serialNumber = 0;
    quint32 usbAddress = 0;
};

// The program's one connection to a probe through the probe library: probe choice (USB address or serial
// number), open and close, SWD interface and speed, kit detection and the kit's identity.
class ConnectionManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEmulators = 20;
    static constexpr quint32 UsbAddressZeroSerialNumber = 123456;

    explicit ConnectionManager(QObject *parent = nullptr);
    ~ConnectionManager() override;

    int getSpeed();
    void setSpeed(int kHz);
    QList<int> getSpeedStrings();
    QList<EmulatorEntry> getEmulatorList(int *total = nullptr);
    int getEmulatorCount();
    bool isUsbAddressPresent(int usbAddress);
    bool isSerialNumberPresent(quint32 serialNumber);
    bool isSelectedEmulatorPresent();
    QString getDllVersionString();
    bool isConnected() const;
    bool isOpen() const;
    bool isKitConnected() const;
    QString getFirmwareString() const;
    BoardInfo *getBoardInfo() const;
    quint32 getSerialNumber() const;
    static int invalidSerialNumber();
    void setResetType(int resetType);
    bool suppressEmuUsbDialog() const;
    void setSuppressEmuUsbDialog(bool suppress);
    void lock(const QString &label);
    void unlock(const QString &label);
    // A worker that reconnects the probe (the firmware install) owns the kit channel until it ends: while a
    // hold is taken, state changes are kept from the pages, and the last one is sent when the last hold goes.
    // Both may be called from any thread.
    void holdStateChanges();
    void releaseStateChanges();

    // Current settings, for the pages and tests.
    int usbAddress() const { return m_usbAddress; }
    quint32 alternateSerialNumber() const { return m_alternateSerialNumber; }
    int speedSetting() const { return m_speed; }
    int resetType() const { return m_resetType; }

signals:
    void jlinkStateChange(bool connected, bool kitDetected);
    void errorEncountered(const QString &text);

public slots:
    void jlinkToggleConnect();
    void setUSBAddr(int usbAddress);
    void setSerialNumber(uint serialNumber);
    void setAlternateSerialNumber(uint serialNumber);
    void reConnect();
    void jlinkConnect();
    void jlinkDisconnect();
    void resetCM3();

private:
    bool isPresent(quint32 serialKey, int usbAddress);
    void announceState(bool connected, bool kitDetected);
    void suppressUsbDialog();

    BoardInfo *m_boardInfo;
    bool m_suppressUsbDialog = false;
    int m_speed = 4000;
    int m_usbAddress = 0;
    quint32 m_serialNumber = 0;
    quint32 m_alternateSerialNumber = 0;
    bool m_connected = false;
    bool m_kitDetected = false;
    QString m_firmwareString;
    QMutex *m_mutex;
    int m_resetType = 2;
    std::mutex m_stateMutex;
    int m_stateHolds = 0;
    std::optional<std::pair<bool, bool>> m_keptState;
};
