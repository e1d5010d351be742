#pragma once
// The "Screenshots" page: reads the frame buffer of a display the target drives directly through its
// external bus, shows it as a picture and saves it as PNG.

#include <QImage>
#include <QString>
#include <QWidget>

class ConnectionManager;
class QLabel;
class QPushButton;

class ScreenTab : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenTab(ConnectionManager *connection, QWidget *parent = nullptr);

    // The image "Save" writes; null after a failed frame-buffer read.
    const QImage &currentImage() const { return m_image; }

private slots:
    void takeScreenShot();
    void saveScreenShot();
    void buttonSetup();

private:
    void showImage();
    void showError(const QString &text);
    // False with the reason (the system's, or that the name's format is unknown) when nothing was saved.
    bool saveImage(const QString &fileName, QString *reason) const;

    ConnectionManager *m_connection;
    QLabel *m_tftConfigLabel;
    QLabel *m_resolutionLabel;
    QLabel *m_frameBaseLabel;
    QLabel *m_pictureLabel;
    QImage m_image;
    QPushButton *m_takeButton;
    QPushButton *m_saveButton;
};
