#include "util/fileutil.h"

#include "util/exceptions.h"
#include "util/xmlcheck.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <utility>

namespace util {

namespace {

// Off by default; QT_LOGGING_RULES="zk.file.debug=true" shows every file read.
Q_LOGGING_CATEGORY(fileLog, "zk.file", QtInfoMsg)

std::string latin1(const QString &text) { return text.toLatin1().toStdString(); }

[[noreturn]] void throwOpenFailure(const QString &fileName, const QString &reason)
{
    throw IOException("Could not open file " + latin1(fileName) + " due to " + latin1(reason));
}

[[noreturn]] void throwParseFailure(const QString &fileName, qint64 line, qint64 column, const QString &message)
{
    throw IOException("Error parsing " + latin1(fileName) + " (line " + std::to_string(line) + " column " +
                      std::to_string(column) + "): " + latin1(message));
}

FileStepHook fileStepHook = nullptr;

void beforeFileStep(const QString &fileName)
{
    if (fileStepHook)
        fileStepHook(fileName);
}

// Writes until all is written or a write fails: a write that stops short (the disk filled up in the middle
// of it) leaves no error, the next one says why.
bool writeWhole(QSaveFile &out, const QByteArray &content)
{
    const char *data = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const qint64 written = out.write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Flushes the device's buffer; a flush that stops short is tried once more, for the rest or for the reason.
bool flushWhole(QSaveFile &out)
{
    if (out.flush())
        return true;
    if (!out.flush())
        return false;
    out.unsetError();
    return true;
}

bool isResource(const QString &fileName) { return fileName.startsWith(QLatin1String(":/")); }

std::string finishRead(const QString &fileName, std::string &bytes)
{
    qCDebug(fileLog) << "Read file" << fileName;
    return std::move(bytes);
}

} // namespace

std::string readFile(const QString &fileName)
{
    const QString tooLarge = QStringLiteral("file larger than %1 bytes").arg(maxReadFileSize);
    if (!isResource(fileName)) {
        // Only regular files: a FIFO or a device would block or never end.
        const QFileInfo info(fileName);
        if (info.exists() && !info.isFile())
            throwOpenFailure(fileName, QStringLiteral("not a regular file"));
        if (info.exists() && info.size() > maxReadFileSize)
            throwOpenFailure(fileName, tooLarge);
    }
    QFile file(fileName);
    // Unbuffered: the bytes go straight into the result, without the device's own buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throwOpenFailure(fileName, file.errorString());
    if (file.size() > maxReadFileSize)
        throwOpenFailure(fileName, tooLarge);

    std::string bytes(size_t(file.size()), '\0');
    size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            // The expected size is read; anything more means the file grew meanwhile.
            char probe[4096];
            const qint64 extra = file.read(probe, qint64(sizeof probe));
            if (extra <= 0) {
                if (extra < 0)
                    break;
                return finishRead(fileName, bytes);
            }
            if (qint64(total) + extra > maxReadFileSize)
                throwOpenFailure(fileName, tooLarge);
            bytes.append(probe, size_t(extra));
            total = bytes.size();
            continue;
        }
        const qint64 got = file.read(&bytes[total], qint64(bytes.size() - total));
        if (got <= 0) {
            if (got < 0)
                break;
            bytes.resize(total);
            return finishRead(fileName, bytes);
        }
        total += size_t(got);
    }
    throw IOException("Could not read file " + latin1(fileName) + " due to " + latin1(file.errorString()));
}

void writeFile(const QString &fileName, const std::string &content)
{
    writeFiles({{fileName, QByteArray::fromRawData(content.data(), int(content.size()))}});
}

void writeFiles(const std::vector<FileContent> &files)
{
    std::vector<std::unique_ptr<QSaveFile>> written;
    written.reserve(files.size());
    for (const FileContent &file : files) {
        auto out = std::make_unique<QSaveFile>(file.fileName);
        if (!out->open(QIODevice::WriteOnly))
            throw IOException("Could not open file: " + latin1(file.fileName) + " due to " +
                                  latin1(out->errorString()),
                              out->errorString().toStdString());
        // Up to 16 KiB stay in the device's buffer after write(). commit() would write them only while
        // closing, and replace the old file even when that fails; flush() shows the error here.
        if (!writeWhole(*out, file.content) || !flushWhole(*out)) {
            const QString reason = out->errorString();
            out->cancelWriting();
            throw IOException("Could not write file " + latin1(file.fileName) + " due to " + latin1(reason),
                              reason.toStdString());
        }
        written.push_back(std::move(out));
    }
    // Not committed files discard their temporary files when they go.
    for (size_t i = 0; i < written.size(); ++i) {
        QSaveFile &out = *written[i];
        beforeFileStep(files[i].fileName);
        if (!out.commit() || out.error() != QFileDevice::NoError)
            throw IOException("Could not save file " + latin1(files[i].fileName) + " due to " +
                                  latin1(out.errorString()),
                              out.errorString().toStdString());
    }
}

bool removeFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return false;
    beforeFileStep(fileName);
    return QFile::remove(fileName);
}

void setFileStepHook(FileStepHook hook) { fileStepHook = hook; }

std::unique_ptr<QDomDocument> parseXmlFile(const QString &fileName)
{
    const std::string text = readFile(fileName);
    auto document = std::make_unique<QDomDocument>();
    const QString decoded = QString::fromLatin1(text.data(), int(text.size()));
    // The document's parser descends one call per level and slows down on many attributes: it only sees a
    // text that passes the check.
    const XmlTextFault fault = checkXmlText(decoded, {maxXmlNesting, maxXmlElements, maxXmlAttributes});
    if (!fault.isEmpty())
        throwParseFailure(fileName, fault.line, fault.column, fault.message);
    QString message;
    int line = 0;
    int column = 0;
    if (!document->setContent(decoded, false, &message, &line, &column))
        throwParseFailure(fileName, line, column, message);
    return document;
}

} // namespace util
