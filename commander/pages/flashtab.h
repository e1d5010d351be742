#pragma once
// The flash page: programs a binary file into the target through the flash dialog, sets and removes flash
// write protection, locks the user page, locks debug access, and unlocks a locked chip through the kit.

#include <QWidget>

class ConnectionManager;
class HexSpinBox;
class PageFlashing;
class QCheckBox;
class QLineEdit;
class QPushButton;

class FlashTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 UnlockReconnectMs = 3000;

    explicit FlashTab(ConnectionManager *connection, QWidget *parent = nullptr);

    // True from the start of a flashing until its worker has ended and the page has reconnected.
    bool isFlashing() const;

public slots:
    void browseFilesForFlash();
    void startFlashing();
    void jlinkStateChange(bool connected, bool kit);
    void updateRanges();
    void removeProtection();
    void writeLockBits();
    void unlockChip();
    void lockChip();
    void uvk32Connected(bool connected);
    void lockCheckBoxHandler();

private:
    void applyButtonState();

    ConnectionManager *m_connection;
    bool m_kitPresent = false;
    bool m_targetPresent = false;
    QLineEdit *m_fileEdit;
    HexSpinBox *m_startAddress;
    QCheckBox *m_reset;
    QCheckBox *m_verify;
    QPushButton *m_flashButton;
    HexSpinBox *m_protectStart;
    HexSpinBox *m_protectStop;
    QPushButton *m_protectButton;
    QCheckBox *m_lockMain;
    QCheckBox *m_lockUserPage;
    QPushButton *m_removeButton;
    QPushButton *m_lockButton;
    QPushButton *m_unlockButton;
    PageFlashing *m_flashing;
};
