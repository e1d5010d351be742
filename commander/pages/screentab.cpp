/*
 * Copies the picture of a directly driven display out of target memory into m_image, which the
 * label shows and Save encodes. A capture halts the processor, reads four EBI registers to learn
 * where the frame buffer lies and how its rows are laid out, converts it row by row to RGB888 and
 * lets the processor run again. Both button actions first disable the two buttons; buttonSetup()
 * then sets them from the connection and the image. Errors go through showError(), which ends with
 * that same call.
 */
#include "commander/pages/screentab.h"

#include "commander/identity/mcuinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "loader_abi.h"
#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <new>

namespace {

// Size of the plain picture held before the first capture; it also fixes the minimum size of the
// scroll area.
constexpr int PlaceholderWidth = 320;
constexpr int PlaceholderHeight = 240;
constexpr QRgb PlaceholderColour = 0x303030;
constexpr QRgb UnreadColour = 0x100090;

// Shifts each field to the top of its byte and leaves the low bits 0, so 0xF800 gives (248, 0, 0)
// and 0xFFFF gives (248, 252, 248), slightly short of full white.
QRgb rgb565(quint16 p) { return qRgb((p >> 11) << 3, ((p >> 5) & 0x3F) << 2, (p & 0x1F) << 3); }

// Five bits for each colour; bit 15 is masked away, so 0x7FFF and 0xFFFF both give (248, 248,
// 248).
QRgb rgb555(quint16 p) { return qRgb(((p >> 10) & 0x1F) << 3, ((p >> 5) & 0x1F) << 3, (p & 0x1F) << 3); }

// The library returns the number of items read, so anything but 1 is a failure and *value must not
// be used.
bool readRegister(quint32 address, quint32 *value)
{
    return jlink::probeLibrary().readMemU32(address, 1, value, nullptr) == 1;
}

} // namespace

ScreenTab::ScreenTab(ConnectionManager *connection, QWidget *parent) :
    QWidget(parent), m_connection(connection), m_tftConfigLabel(new QLabel(tr("N/A"))),
    m_resolutionLabel(new QLabel(tr("N/A"))), m_frameBaseLabel(new QLabel(tr("N/A"))), m_pictureLabel(new QLabel),
    m_image(PlaceholderWidth, PlaceholderHeight, QImage::Format_RGB888),
    m_takeButton(new QPushButton(tr("Take screenshot!"))), m_saveButton(new QPushButton(tr("Save")))
{
    // The placeholder is a real image, not a null one, so Save is enabled before any capture.
    m_image.fill(PlaceholderColour);

    auto *information = new QGroupBox(tr("Picture information"));
    auto *informationLayout = new QGridLayout(information);
    informationLayout->setColumnStretch(0, 1);
    informationLayout->setColumnMinimumWidth(1, 160);
    informationLayout->addWidget(new QLabel(tr("TFT Configuration:")), 0, 0);
    informationLayout->addWidget(m_tftConfigLabel, 0, 1);
    informationLayout->addWidget(new QLabel(tr("Resolution:")), 1, 0);
    informationLayout->addWidget(m_resolutionLabel, 1, 1);
    informationLayout->addWidget(new QLabel(tr("Frame base")), 3, 0);
    informationLayout->addWidget(m_frameBaseLabel, 3, 1);

    // A large display scrolls inside the page instead of stretching it.
    auto *pictureArea = new QScrollArea;
    // The scroll area takes ownership of the label but does not resize it, as widgetResizable is
    // left off; showImage() has to set the size.
    pictureArea->setWidget(m_pictureLabel);
    pictureArea->setAlignment(Qt::AlignCenter);
    pictureArea->setMinimumSize(PlaceholderWidth + 4, PlaceholderHeight + 4);
    pictureArea->setFrameShape(QFrame::NoFrame);

    auto *screenshot = new QGroupBox(tr("Screenshot"));
    auto *screenshotLayout = new QGridLayout(screenshot);
    screenshotLayout->setColumnStretch(0, 1);
    screenshotLayout->addWidget(pictureArea, 0, 0, 1, 3);
    screenshotLayout->addWidget(m_saveButton, 1, 1);
    screenshotLayout->addWidget(m_takeButton, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(information);
    layout->addWidget(screenshot);
    layout->addStretch(1);

    showImage();
    connect(m_takeButton, &QPushButton::clicked, this, &ScreenTab::takeScreenShot);
    connect(m_saveButton, &QPushButton::clicked, this, &ScreenTab::saveScreenShot);
    connect(connection, &ConnectionManager::jlinkStateChange, this, &ScreenTab::buttonSetup);
    // Sets the initial state, since the signal connected above reports only later changes.
    buttonSetup();
}

// Derives both buttons from the current state, so it can be called at any time. The chip is
// queried only while the connection is open; without one, taking a picture is disabled but an
// image already held can still be saved.
void ScreenTab::buttonSetup()
{
    bool displaySeries = false;
    if (m_connection->isOpen()) {
        McuInfo info;
        info.update();
        const QString series = info.seriesCode();
        // Capturing is offered for these three series codes only; another code leaves the button
        // disabled.
        displaySeries = series == QLatin1String("MP") || series == QLatin1String("BP") || series == QLatin1String("FP");
    }
    m_takeButton->setEnabled(displaySeries);
    m_saveButton->setEnabled(!m_image.isNull());
}

// Call after m_image has been replaced by a valid image: the pixmap is a copy, so the label does
// not follow changes to m_image by itself.
void ScreenTab::showImage()
{
    m_pictureLabel->setPixmap(QPixmap::fromImage(m_image));
    m_pictureLabel->resize(m_image.size());
}

// Blocks until the message is closed, then restores the buttons that the calling action disabled.
void ScreenTab::showError(const QString &text)
{
    QMessageBox::information(this, tr("Cannot take screenshot"), text, QMessageBox::Ok);
    buttonSetup();
}

void ScreenTab::takeScreenShot()
{
    m_takeButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    jlink::ProbeLibrary &library = jlink::probeLibrary();

    // With the processor stopped, the program cannot draw into the frame buffer between two row
    // reads, which would mix two pictures. From here on, the exits that follow a successful halt
    // have to call go(), or the target stays stopped.
    library.halt();
    if (library.isHalted() == 0) {
        showError(tr("Could not halt processor!"));
        return;
    }

    quint32 control = 0;
    quint32 frameBase = 0;
    quint32 stride = 0;
    quint32 size = 0;
    // The chain stops at the first register that fails, and nothing is computed from a partial
    // set.
    if (!readRegister(EBI_TFTCTRL, &control) || !readRegister(EBI_TFTFRAMEBASE, &frameBase) ||
        !readRegister(EBI_TFTSTRIDE, &stride) || !readRegister(EBI_TFTSIZE, &size)) {
        showError(tr("Unable to read register on target."));
        library.go();
        return;
    }

    quint32 address = 0;
    switch (control & EBI_TFTCTRL_DD_MASK) {
    case EBI_TFTCTRL_DD_DISABLED:
        m_tftConfigLabel->setText(tr("Disabled"));
        showError(tr("TFT Direct drive is not used. This utility can only be used when Direct drive is active."));
        library.go();
        return;
    case EBI_TFTCTRL_DD_INTERNAL:
        m_tftConfigLabel->setText(tr("Internal FB"));
        // In internal mode the register already holds the address to read from.
        address = frameBase;
        break;
    case EBI_TFTCTRL_DD_EXTERNAL: {
        m_tftConfigLabel->setText(tr("External FB"));
        // In external mode the frame base is an offset into one of the EBI banks. With bank 2, for
        // example, the address is EBI_BANK0_BASE + 2 * EBI_BANK_SIZE + frameBase.
        const quint32 bank = (control >> EBI_TFTCTRL_BANK_SHIFT) & EBI_TFTCTRL_BANK_MASK;
        address = frameBase + EBI_BANK0_BASE + bank * EBI_BANK_SIZE;
        break;
    }
    default:
        showError(tr("Unknown TFT mode."));
        library.go();
        return;
    }
    const bool isRgb555 = (control & EBI_TFTCTRL_RGB555) != 0;

    // Shows the computed address rather than the raw register, padded to eight digits: 0x1000
    // appears as 0x00001000.
    m_frameBaseLabel->setText(QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')));
    // The size fields hold one less than the dimension: 319 and 239 mean 320 x 240. Both results
    // are therefore at least 1, and the image is never requested with a zero side.
    const int width = int(size & EBI_TFTSIZE_HSIZE_MASK) + 1;
    const int height = int((size >> EBI_TFTSIZE_VSIZE_SHIFT) & EBI_TFTSIZE_VSIZE_MASK) + 1;
    m_resolutionLabel->setText(QStringLiteral("%1 x %2").arg(width).arg(height));

    m_image = QImage(width, height, QImage::Format_RGB888);
    m_image.fill(UnreadColour);

    // One row of 16-bit pixels, reused for each row; the nothrow form reports failure as null
    // instead of throwing out of the slot.
    std::unique_ptr<quint16[]> line(new (std::nothrow) quint16[size_t(width)]);
    if (!line) {
        library.go();
        return;
    }
    for (int y = 0; y < height; ++y) {
        // A short count and a negative error code are both below width, so either ends the
        // capture.
        if (library.readMemU16(address, quint32(width), line.get(), nullptr) < width) {
            // Drops the half-filled picture, so that buttonSetup(), called through showError(),
            // keeps Save disabled. The label still shows the previous picture, because showImage()
            // is not called.
            m_image = QImage();
            showError(tr("Failed to read Framebuffer."));
            library.go();
            return;
        }
        for (int x = 0; x < width; ++x)
            m_image.setPixel(x, y, isRgb555 ? rgb555(line[size_t(x)]) : rgb565(line[size_t(x)]));
        // The stride counts the bytes between the end of one row and the start of the next, not
        // the full row pitch: 320 pixels with a stride of 8 advance by 648 bytes.
        address += quint32(width) * 2 + stride;
    }
    line.reset();

    showImage();
    library.go();
    buttonSetup();
}

// Both buttons stay disabled while the file dialog is open, so no capture can replace m_image
// before it is written.
void ScreenTab::saveScreenShot()
{
    m_takeButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    if (m_image.isNull()) {
        buttonSetup();
        return;
    }
    const QString defaultName = QStringLiteral("./Screenshot%1.png")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save Screenshot"), defaultName, tr("Images (*.png)"));
    QString reason;
    // An empty name means the dialog was cancelled, which is no error. The two-argument arg()
    // fills both places in one pass, so a %1 or %2 inside the file name is not replaced.
    if (!fileName.isEmpty() && !saveImage(fileName, &reason))
        showError(tr("Failed to save image.") + QLatin1Char('\n') + QStringLiteral("%1: %2").arg(fileName, reason));
    buttonSetup();
}

// Written whole or not at all: a failed save leaves an existing file of that name as it was.
bool ScreenTab::saveImage(const QString &fileName, QString *reason) const
{
    // The suffix of the name selects the encoder, in lower case to match Qt's list: "shot.PNG"
    // gives "png". A name without a suffix is refused instead of getting a default one.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        *reason = tr("unknown image format");
        return false;
    }
    // Encoding into memory first means that an encoder failure is found before the file on disk is
    // touched.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !m_image.save(&buffer, format.constData())) {
        *reason = tr("the image could not be encoded");
        return false;
    }
    try {
        util::writeFile(fileName, encoded.toStdString());
    } catch (const util::IOException &e) {
        *reason = QString::fromStdString(e.reason().empty() ? std::string(e.what()) : e.reason());
        return false;
    }
    return true;
}
