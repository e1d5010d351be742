#pragma once

#include <QWidget>

class ConnectionManager;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The kit page: who is connected (the kit's board controller and the target microcontroller), the kit's
// debug mode and USB addressing, and the install of board-controller firmware packages, with an offer of
// a newer package the first time a kit is connected in a run.
class DVKTab : public QWidget
{
    Q_OBJECT

public:
    DVKTab(ConnectionManager *connection, QWidget *parent = nullptr);

    // Reads the target again 200 ms from now.
    void refresh();

signals:
    // True once the target has been read (even when its identity is invalid), false when the MCU box
    // shows the disconnected state.
    void uvk32Connected(bool read);
    // Whether the window's "Recover configuration" entry should be shown: a kit is connected whose board
    // number has no kit name.
    void recoveryEntryVisible(bool visible);

public slots:
    void jlinkStateChange(bool connected, bool kit);
    void changeDebugMode(int index);
    void changeUSBAddress(int index);
    void browseFilesForUpdate();
    void startInstall();
    void checkForUpdates();
    void refreshMcuInfo();

private slots:
    void enableDisableMcuInfo(int index);

private:
    QGroupBox *createMcuBox();
    QGroupBox *createBoardBox();
    QGroupBox *createUpdateBox();
    QLabel *valueLabel(QGroupBox *box);
    void updateBoardInfo(bool connected);
    void updateMcuInfo(bool read);
    void updateRecoveryEntry(bool kit);
    // Installs the named package through the install dialog and reads the board again; a name that is
    // no regular file, or cannot be opened, is refused with a warning.
    void installPackage(const QString &path);
    void refreshMcuInfoLater();

    ConnectionManager *m_connection;

    QGroupBox *m_updateBox;
    QLineEdit *m_packagePath;
    QPushButton *m_installButton;

    QGroupBox *m_boardBox;
    QLabel *m_kitName;
    QLabel *m_boardNumber;
    QLabel *m_boardSerial;
    QLabel *m_firmwareVersion;
    QLabel *m_fpgaCaption;
    QLabel *m_fpgaVersion;
    QLabel *m_jlinkSerial;
    QComboBox *m_debugMode;
    QComboBox *m_addressMode;
    // The address mode the kit holds, as last read from or written to it: the box shows it again after a
    // change that was cancelled or failed.
    int m_storedAddressMode = -1;

    QGroupBox *m_mcuBox;
    QLabel *m_chipType;
    QLabel *m_chipRevision;
    QLabel *m_productionId;
    QLabel *m_flashSize;
    QLabel *m_sramSize;
    QLabel *m_uniqueId;
};
