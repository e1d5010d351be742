#pragma once
// The "Files" page: lists the kit's "FLASH" folder, deletes the selected file and uploads a host file into
// it through the upload dialog. Starter kits up to board 4020 have no file system.

#include <QWidget>

class ConnectionManager;
class QFile;
class QPushButton;
class QTreeWidget;
class UploadDialog;

class FileTab : public QWidget
{
    Q_OBJECT
public:
    explicit FileTab(ConnectionManager *connection, QWidget *parent = nullptr);
    ~FileTab() override;

    // True from the start of an upload until its worker has ended and the folder is listed again.
    bool isUploading() const { return m_dialog != nullptr; }

public slots:
    void deleteFile();
    void refreshFiles();
    void uploadFile();
    void jlinkStateChange(bool connected, bool kit);

private:
    void showNotice(const QString &text);
    void setButtonsEnabled(bool enabled);
    void uploadEnded();

    ConnectionManager *m_connection;
    QTreeWidget *m_files;
    QPushButton *m_deleteButton;
    QPushButton *m_uploadButton;
    QPushButton *m_refreshButton;
    bool m_fileSystem = false; // a kit with a file system is connected
    // The running upload: released once its worker has ended.
    UploadDialog *m_dialog = nullptr;
    QFile *m_file = nullptr;
};
