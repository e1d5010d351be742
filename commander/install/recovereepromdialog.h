#pragma once
// Asks for a recovery package, lets the recovery worker rebuild the firmware package in a temporary file,
// checks the kit's serial number typed by the user and installs the rebuilt package.

#include <QDialog>

class ConnectionManager;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTemporaryFile;
class RecoverEepromThread;

class RecoverEepromDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecoverEepromDialog(ConnectionManager *connection, QWidget *parent = nullptr);
    ~RecoverEepromDialog() override;

signals:
    void errorEncountered(const QString &text);

public slots:
    void browseFilesForRecovery();
    void startRecovery();
    void displayError(const QString &text);
    void verifySerialNo(int serialNumber);
    void recoverySuccesful();

private:
    void endThread();

    QGridLayout *m_layout;
    QLineEdit *m_path;
    QPushButton *m_browse;
    QPushButton *m_recover;
    RecoverEepromThread *m_thread = nullptr;
    ConnectionManager *m_connection;
    QTemporaryFile *m_output = nullptr;
};
