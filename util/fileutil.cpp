#include "util/fileutil.h"

#include "util/displaytext.h"
#include "util/exceptions.h"
#include "util/xmlcheck.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

namespace {

// Off by default; QT_LOGGING_RULES="zk.file.debug=true" shows every file read.
Q_LOGGING_CATEGORY(fileLog, "zk.file", QtInfoMsg)

std::string latin1(const QString &text) { return text.toLatin1().toStdString(); }

// A file name in a message: escaped, so a name cannot act on the terminal that shows it.
std::string shown(const QString &fileName) { return latin1(displayText(fileName, maxQuotedPathCharacters)); }

[[noreturn]] void throwOpenFailure(const QString &fileName, const QString &reason)
{
    throw IOException("Could not open file " + shown(fileName) + " due to " + latin1(reason));
}

[[noreturn]] void throwParseFailure(const QString &fileName, qint64 line, qint64 column, const QString &message)
{
    throw IOException("Error parsing " + shown(fileName) + " (line " + std::to_string(line) + " column " +
                      std::to_string(column) + "): " + latin1(message));
}

FileStepHook fileStepHook = nullptr;

// 0, or the error the test seam makes the step fail with.
int beforeFileStep(FileStep step, const QString &fileName) { return fileStepHook ? fileStepHook(step, fileName) : 0; }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The message names the file and the reason; the exception keeps the reason alone for boxes that show it.
[[noreturn]] void throwWithReason(const char *what, const QString &fileName, const QString &reason)
{
    throw IOException(what + shown(fileName) + " due to " + latin1(reason), reason.toStdString());
}

// A write that moved no byte and named no error.
QString noProgress() { return QStringLiteral("the file system took no more bytes"); }

// A temporary file of `name` is ".<name>.zksave-" and six letters or digits: a mark no one types for a copy.
const char temporaryMark[] = ".zksave-";
constexpr int temporaryLetters = 6;

QByteArray folderOf(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).path();
    return QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
}

// Makes the renames done in `folder` durable: 0, or the system's error number. A file system that cannot
// sync a folder says EINVAL, which is no failure.
int syncFolder(const QByteArray &folder, const QString &fileName)
{
    int reason = beforeFileStep(FileStep::SyncFolder, fileName);
    if (reason == 0) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            reason = errno;
        } else {
            if (::fsync(fd) != 0 && errno != EINVAL)
                reason = errno;
            ::close(fd);
        }
    }
    return reason;
}

// A file of a set saved with ExistingEntry::Replace: written to a temporary file of its own beside it,
// which a rename then puts in place of whatever entry has the name. Removes its temporary file unless
// committed.
class NewFile
{
public:
    explicit NewFile(const QString &fileName) : m_fileName(fileName) {}
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;
    ~NewFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed && !m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
    }

    void write(const QByteArray &content)
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const QFileInfo info(m_fileName);
        const QByteArray base = folderOf(m_fileName) + "/." + QFile::encodeName(info.fileName()) + temporaryMark;
        // O_EXCL: a name taken by anything, a link included, is never opened.
        for (int attempt = 0; m_fd < 0; ++attempt) {
            QByteArray name = base;
            for (int i = 0; i < temporaryLetters; ++i)
                name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (m_fd >= 0) {
                m_temporary = name;
            } else if (errno != EEXIST || attempt > 100) {
                throwWithReason("Could not open file: ", m_fileName, systemReason(errno));
            }
        }
        const char *data = content.constData();
        size_t left = size_t(content.size());
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                failWrite(written < 0 ? systemReason(errno) : noProgress());
            data += written;
            left -= size_t(written);
        }
        // Its way to the disk starts now, alongside the next files'.
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    // The data reaches the disk before any rename can make the file part of a committed state.
    void sync()
    {
        if (const int injected = beforeFileStep(FileStep::SyncData, m_fileName))
            failWrite(systemReason(injected));
        while (::fdatasync(m_fd) != 0) {
            if (errno != EINTR)
                failWrite(systemReason(errno));
        }
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0 && errno != EINTR)
            failWrite(systemReason(errno));
    }

    void commit()
    {
        if (const int injected = beforeFileStep(FileStep::Rename, m_fileName))
            throwWithReason("Could not save file ", m_fileName, systemReason(injected));
        if (std::rename(m_temporary.constData(), QFile::encodeName(m_fileName).constData()) != 0)
            throwWithReason("Could not save file ", m_fileName, systemReason(errno));
        m_committed = true;
    }

private:
    [[noreturn]] void failWrite(const QString &reason)
    {
        throwWithReason("Could not write file ", m_fileName, reason);
    }

    QString m_fileName;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};

void writeNewFiles(const std::vector<FileContent> &files)
{
    std::vector<std::unique_ptr<NewFile>> written;
    written.reserve(files.size());
    for (const FileContent &file : files) {
        written.push_back(std::make_unique<NewFile>(file.fileName));
        written.back()->write(file.content);
    }
    // All written first: the file system can take the syncs of the whole set in one go.
    for (const std::unique_ptr<NewFile> &file : written)
        file->sync();
    // A set of new files is whole or absent: those already in place go again when one cannot follow. A
    // journalling file system keeps the renames in their order, so the last one (which commits the set) never
    // reaches the disk ahead of the others; the folder is synced once after it, before the save returns.
    for (size_t i = 0; i < written.size(); ++i) {
        try {
            written[i]->commit();
        } catch (const IOException &) {
            for (size_t j = 0; j < i; ++j)
                ::unlink(QFile::encodeName(files[j].fileName).constData());
            throw;
        }
    }
    // Each folder once, named by its last file. The renames are all done: a folder that cannot be synced
    // leaves the new files in place, unconfirmed; the others are still synced.
    int unconfirmed = 0;
    QString unconfirmedFile;
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArray folder = folderOf(files[i].fileName);
        bool later = false;
        for (size_t j = i + 1; j < files.size() && !later; ++j)
            later = folderOf(files[j].fileName) == folder;
        const int reason = later ? 0 : syncFolder(folder, files[i].fileName);
        if (reason != 0 && unconfirmed == 0) {
            unconfirmed = reason;
            unconfirmedFile = files[i].fileName;
        }
    }
    if (unconfirmed != 0) {
        const QString reason = systemReason(unconfirmed);
        throw UnconfirmedSaveException("Saved file " + shown(unconfirmedFile) +
                                           " but could not confirm it on the disk due to " + latin1(reason),
                                       reason.toStdString());
    }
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
    throw IOException("Could not read file " + shown(fileName) + " due to " + latin1(file.errorString()));
}

void writeFile(const QString &fileName, const std::string &content)
{
    writeFiles({{fileName, QByteArray::fromRawData(content.data(), int(content.size()))}});
}

void writeFiles(const std::vector<FileContent> &files, ExistingEntry existing)
{
    if (existing == ExistingEntry::Replace) {
        writeNewFiles(files);
        return;
    }
    std::vector<std::unique_ptr<QSaveFile>> written;
    written.reserve(files.size());
    for (const FileContent &file : files) {
        auto out = std::make_unique<QSaveFile>(file.fileName);
        // Unbuffered: every write reaches the file at once, and a failed one sets the system's reason.
        if (!out->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throwWithReason("Could not open file: ", file.fileName, out->errorString());
        // A write that stops short (the disk filled up) sets no error: the next one says why.
        qint64 done = 0;
        const qint64 size = file.content.size();
        while (done < size) {
            const qint64 step = out->write(file.content.constData() + done, size - done);
            if (step <= 0)
                break;
            done += step;
        }
        if (done != size || !out->flush()) {
            const QString reason = out->error() == QFileDevice::NoError ? noProgress() : out->errorString();
            out->cancelWriting();
            throwWithReason("Could not write file ", file.fileName, reason);
        }
        written.push_back(std::move(out));
    }
    // Not committed files discard their temporary files when they go.
    for (size_t i = 0; i < written.size(); ++i) {
        QSaveFile &out = *written[i];
        if (const int injected = beforeFileStep(FileStep::Rename, files[i].fileName))
            throwWithReason("Could not save file ", files[i].fileName, systemReason(injected));
        if (!out.commit() || out.error() != QFileDevice::NoError)
            throwWithReason("Could not save file ", files[i].fileName, out.errorString());
    }
}

bool makeFolder(const QString &path, QString *reason)
{
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QDir().absoluteFilePath(path)));
    // Each folder on the way, from the top down: the first that cannot be made gives the reason.
    for (int slash = absolute.indexOf('/', 1); ; slash = absolute.indexOf('/', slash + 1)) {
        const QByteArray folder = slash < 0 ? absolute : absolute.left(slash);
        struct stat status;
        if (::stat(folder.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                *reason = systemReason(ENOTDIR);
                return false;
            }
        } else if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) {
            *reason = systemReason(errno);
            return false;
        }
        if (slash < 0)
            return true;
    }
}

bool removeFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return false;
    if (beforeFileStep(FileStep::Remove, fileName) != 0)
        return false;
    return QFile::remove(fileName);
}

QString temporaryFileTarget(const QString &name)
{
    const int mark = name.size() - temporaryLetters - int(sizeof temporaryMark - 1);
    if (mark < 2 || !name.startsWith(QLatin1Char('.')) || name.midRef(mark).indexOf(QLatin1String(temporaryMark)) != 0)
        return QString();
    for (int i = name.size() - temporaryLetters; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return QString();
    }
    return name.mid(1, mark - 1);
}

void setFileStepHook(FileStepHook hook) { fileStepHook = hook; }

std::size_t byteOrderMarkLength(const std::string &text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

std::unique_ptr<QDomDocument> parseXmlFile(const QString &fileName)
{
    const std::string text = readFile(fileName);
    auto document = std::make_unique<QDomDocument>();
    // The byte order mark is no part of the XML.
    const int marked = int(byteOrderMarkLength(text));
    const QString decoded = QString::fromLatin1(text.data() + marked, int(text.size()) - marked);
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
