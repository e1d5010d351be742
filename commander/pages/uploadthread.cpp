#include "commander/pages/uploadthread.h"

#include "commander/kitproto/qxlink_commands.h"

#include <QIODevice>

#include <cmath>
#include <exception>

UploadThread::UploadThread(QIODevice *file, const QString &kitPath) : m_file(file), m_kitPath(kitPath) {}

void UploadThread::requestStop() { m_stopRequested = true; }

void UploadThread::run()
{
    // A thread's entry: nothing may escape.
    try {
        upload();
    } catch (const std::exception &e) {
        emit errorEncountered(QString::fromLocal8Bit(e.what()));
    }
}

void UploadThread::upload()
{
    const QByteArray path = m_kitPath.toLatin1();
    char buffer[ChunkSize];
    emit updateProgress(10);

    // An empty file has no chunk to share the progress among: its single write of length 0 adds nothing.
    const double chunks = std::ceil(double(qMax<qint64>(m_file->size(), 0)) / ChunkSize);
    const double step = chunks > 0 ? 90.0 / chunks : 0.0;
    double progress = 10.0;
    quint32 offset = 0;
    bool first = true;
    for (;;) {
        if (m_stopRequested)
            return;
        const qint64 n = m_file->read(buffer, ChunkSize);
        if (n < 0) {
            emit errorEncountered(tr("There was an error reading the file."));
            return;
        }
        const int written = qxlink_write_file(0, 0, path.constData(), first, offset, buffer, static_cast<uint16_t>(n));
        if (written != n) {
            emit errorEncountered(tr("There was an error writing to the internal flash."));
            return;
        }
        offset += quint32(n);
        progress += step;
        emit updateProgress(int(progress));
        first = false;
        // Every upload ends with a write of length 0 at the end of the file.
        if (n == 0) {
            emit updateProgress(100);
            emit uploadComplete();
            return;
        }
    }
}
