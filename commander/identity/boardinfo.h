#pragma once
// The identity of the connected kit, read from its board controller over the kit protocol.

#include "commander/identity/kitidentity.h"

#include <QObject>
#include <QString>

class BoardInfo : public QObject
{
    Q_OBJECT
public:
    explicit BoardInfo(QObject *parent = nullptr);

    quint16 boardId() const { return m_id.boardId(); }
    quint16 variant() const { return m_id.effectiveVariant(); }
    int hardwareMajor() const { return m_id.hardwareMajor(); }
    int hardwareMinor() const { return m_id.hardwareMinor(); }
    int firmwareMajor() const { return m_id.firmwareMajor(); }
    int firmwareMinor() const { return m_id.firmwareMinor(); }
    int firmwarePatch() const { return m_id.firmwarePatch(); }
    int firmwareBuild() const { return m_id.firmwareBuild; }
    int fpgaMajor() const { return m_id.fpgaMajor(); }
    int fpgaMinor() const { return m_id.fpgaMinor(); }
    int fpgaPatch() const { return m_id.fpgaPatch(); }
    quint16 debugMode() const { return m_id.debugMode; }
    QString debugModeName() const;
    quint16 boardRevision() const { return m_id.boardRevision; }
    quint32 boardSerialNumber() const { return m_id.boardSerialNumber; }
    quint32 jlinkSerialNumber() const { return m_id.jlinkSerialNumber; }
    quint16 maxMessageSize() const { return m_id.maxMessageSize; }
    bool isBootloaderMode() const { return m_id.bootMonitorRunning; }
    bool auxDataSeen() const { return m_id.auxDataSeen; }
    QString kitName() const { return m_id.kitName(); }
    bool isUnknownKit() const { return m_id.isUnknownKit(); }
    bool isStarterKit() const { return m_id.isStarterKit(); }
    bool isDevelopmentKit() const { return m_id.isDevelopmentKit(); }
    bool hasFpga() const { return m_id.isDevelopmentKit(); }
    bool lacksSerialAddressing() const { return m_id.lacksSerialAddressing(); }
    const KitIdentity &identity() const { return m_id; }

    void setBoardOverride(quint16 board);
    void setVariantOverride(quint8 variant);
    // Reads and drops whatever waits on the probe's auxiliary channel.
    void drainAuxChannel();

public slots:
    // Asks the kit again; false (and no infoUpdated) when the board-info query failed.
    bool updateInfo();

signals:
    void infoUpdated();

private:
    KitIdentity m_id;
};

namespace commander {

// Lets every connection manager made from now on own a BoardInfo and refresh it when a kit is found.
void installBoardInfoFactory();

} // namespace commander
