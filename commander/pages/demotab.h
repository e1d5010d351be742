#pragma once
// The demos page: lists the example programs the development studio installed for the connected kit and
// programs the chosen one through the flash dialog (its ".ebin" part, when there is one, into the
// development kit's external NOR flash).

#include <QModelIndex>
#include <QWidget>

class ConnectionManager;
class DemoFinder;
class PageFlashing;
class QPushButton;
class QTextEdit;
class QTreeWidget;

class DemoTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint32 NorFlashAddress = 0x8C000000;

    explicit DemoTab(ConnectionManager *connection, QWidget *parent = nullptr);

    // True from the start of a demo's flashing until its last worker has ended.
    bool isFlashing() const;

public slots:
    void jlinkStateChange(bool connected, bool kit);
    void startDemo();
    void updateDescription(const QModelIndex &index = QModelIndex());

private:
    void populateDemos();
    void addNotice(const QString &text);
    void flashImage(const QString &path, quint32 address, const QString &next);
    void applyStartState();

    ConnectionManager *m_connection;
    DemoFinder *m_finder;
    QTreeWidget *m_tree;
    QTextEdit *m_description;
    QPushButton *m_startButton;
    bool m_demosListed = false;
    PageFlashing *m_flashing;
};
