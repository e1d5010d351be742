#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QDomDocument;

namespace util {

// Files larger than this are refused by readFile.
constexpr qint64 maxReadFileSize = qint64(64) * 1024 * 1024;

// XML files whose elements nest deeper than this, or that hold more elements, or an element with more
// attributes, are refused by parseXmlFile.
constexpr int maxXmlNesting = 256;
constexpr qint64 maxXmlElements = 100000;
constexpr int maxXmlAttributes = 64;

// The whole content of a file or of a built-in resource (":/..."), byte for byte.
// Only regular files are read; throws IOException when the file cannot be opened or is too large.
std::string readFile(const QString &fileName);

// The one save path of the programs. The content is written whole and flushed to a temporary file beside
// the target, which then replaces it. Any failure, whatever the content's size, leaves the old file as it
// was and throws IOException naming the file and the system's reason.
void writeFile(const QString &fileName, const std::string &content);

// One file of a set saved by writeFiles.
struct FileContent
{
    QString fileName;
    QByteArray content;
};

// What a save does with the entry already at a file's name.
enum class ExistingEntry {
    Follow,  // a link there is followed: the file it names gets the content
    Replace, // the entry itself is replaced, a link included: the file is made new, through no link
};

// Saves several files as one state: each is written whole to its temporary file first, and none replaces
// its old file unless all were written; they then replace their old files in the given order. Throws
// IOException as writeFile does. With ExistingEntry::Replace the temporary files are named as
// temporaryFileTarget says, each file's data is synced to the disk before any rename, and the folder (each
// folder) after the renames, before the call returns; a failure up to the last rename leaves none of the new
// files: those already renamed into place are removed again. A folder that cannot be synced after the renames
// throws UnconfirmedSaveException: the new files are all in place, but the disk did not confirm them.
void writeFiles(const std::vector<FileContent> &files, ExistingEntry existing = ExistingEntry::Follow);

// The file (without folder) that `name` is a temporary file of, when `name` has the form writeFiles with
// ExistingEntry::Replace gives one: ".", the file's name, ".zksave-" and six letters or digits. Empty otherwise.
QString temporaryFileTarget(const QString &name);

// Creates the folder with its parents where missing; false with the system's reason when it cannot.
bool makeFolder(const QString &path, QString *reason);

// Removes a file (not a folder); true when it is gone, also when it was not there.
bool removeFile(const QString &fileName);

// Test seam: when set, called before each step of writeFiles (and writeFile) that reaches the disk: the sync
// of a written file's data, the rename of a written file into its place and the sync of its folder; and
// before removeFile removes a file. It gets the step and the file's name, so a test can follow the steps or
// end the process at one. It returns 0 to let the step run, or a system error number (EIO) with which the
// step then fails as if the system had said so.
enum class FileStep { SyncData, Rename, SyncFolder, Remove };
using FileStepHook = int (*)(FileStep step, const QString &fileName);
void setFileStepHook(FileStepHook hook);

// 3 when the text starts with the UTF-8 byte order mark some editors write first ("UTF-8 with BOM"), else 0:
// the bytes a text reader skips.
std::size_t byteOrderMarkLength(const std::string &text);

// Reads a file as Latin-1 text and parses it as XML; throws IOException on failure, also when
// it exceeds maxXmlNesting, maxXmlElements or maxXmlAttributes.
std::unique_ptr<QDomDocument> parseXmlFile(const QString &fileName);

} // namespace util
