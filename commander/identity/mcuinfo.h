#pragma once
// The target microcontroller's identity, read over the open probe connection.

#include "commander/identity/mcuidentity.h"

#include <QObject>
#include <QString>

class McuInfo : public QObject
{
    Q_OBJECT
public:
    explicit McuInfo(QObject *parent = nullptr);

    bool isValid() const { return m_id.valid; }
    quint8 familyCode() const { return m_id.family; }
    quint16 partNumber() const { return m_id.partNumber; }
    int sramSize() const { return m_id.sramSize; }
    int flashSize() const { return m_id.flashSize; }
    int revisionMajor() const { return m_id.revisionMajor; }
    int revisionMinor() const { return m_id.revisionMinor; }
    int productionRevision() const { return m_id.productionRevision; }
    quint64 uniqueId() const { return m_id.uniqueId; }
    int pageSize() const { return m_id.pageSize(); }
    QString seriesCode() const { return m_id.seriesCode(); }
    QString partName() const { return m_id.partName(); }

public slots:
    // Reads the identity again: true and updatedInfo() when it is valid.
    bool update();

signals:
    void updatedInfo();

private:
    McuIdentity m_id;
};
