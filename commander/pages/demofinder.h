#pragma once
// Finds the demos of the connected kit below the studio's installation folder:
// <install folder>/kits/<kit folder>/examples/<demo>/bin/<file>.bin, the kit folder and a filter on
// the file names chosen by the kit's board number and, for the development kits, the target.

#include <QList>
#include <QObject>
#include <QString>

class ConnectionManager;
class Demo;
class McuInfo;

class DemoFinder : public QObject
{
    Q_OBJECT
public:
    explicit DemoFinder(ConnectionManager *connection, QObject *parent = nullptr);
    ~DemoFinder() override;

    // The kit folder of a board, or empty when it has no demos; the target identity decides for the
    // development kits (targetValid false: it could not be read). `filter` receives the ending that a
    // demo's file name must have, or empty for none.
    static QString kitFolder(quint16 boardNumber, bool targetValid, quint8 family, quint16 partNumber, QString *filter);

public slots:
    // Lists the demos afresh; the demos of the last update are deleted.
    void updateDemos();
    void clearDemos();
    // Owned by the finder, valid until the next update or clear.
    QList<Demo *> getDemos() const { return m_demos; }

private:
    ConnectionManager *m_connection;
    McuInfo *m_mcuInfo;
    QString m_filter;
    QList<Demo *> m_demos;
};
