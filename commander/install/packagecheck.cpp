/*
 * Decides which package entries belong to a board, where they go on the kit, and whether the
 * package can be read at all. The selection and destination functions work on header text alone,
 * and the install step uses the same ones, so what is checked here is what is written later. The
 * functions that take a stream rewind it before each search or read, because entries are addressed
 * by their number from the start; they leave the position changed.
 */
#include "commander/install/packagecheck.h"

#include "commander/kitproto/qxlink_commands.h"
#include "commander/package/qcf.h"

#include <cstring>
#include <vector>

namespace packagecheck {

namespace {

bool soundPart(const std::string &part) { return !part.empty() && part != "." && part != ".."; }

// Keeps empty parts, so that a doubled or trailing backslash shows up as one and is refused later:
// "a\\b" with two backslashes gives "a", "" and "b". An empty text gives one empty part.
std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type at = text.find('\\', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

// The same text is searched for in the manifest and in the entry paths. Variants 0 to 25 give the
// letters A to Z.
QByteArray boardPattern(quint16 board, quint16 variant) { return QByteArray::number(board) + char('A' + variant); }

bool entrySelected(const QcfFileHeader &header, const QByteArray &pattern)
{
    char path[QCF_PATH_SIZE + 1];
    qcf_path(&header, path);
    // The test for an empty pattern is needed because strstr() finds an empty string in every
    // path, which would select all entries.
    return std::strstr(path, "COMMON") || (!pattern.isEmpty() && std::strstr(path, pattern.constData()));
}

// Path "\COMMON\appl\web" with name "index.bin" gives "\appl\web\index.bin". The output is set on
// success alone and stays untouched otherwise.
bool installDestination(const char *path, const char *name, std::string *destination)
{
    std::string folders = path;
    // One leading backslash is dropped; a second one leaves an empty first part, which fails
    // below.
    if (!folders.empty() && folders[0] == '\\')
        folders.erase(0, 1);
    const std::vector<std::string> parts = split(folders);
    const std::string file = name;
    // A path with just the selector is refused, so no file can land directly in the kit's root.
    if (parts.size() < 2 || !soundPart(file) || file.find('\\') != std::string::npos)
        return false;
    std::string result;
    // Starts at the selector, which is checked like the folders although it is not copied to the
    // result.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!soundPart(parts[i]))
            return false;
        if (i > 0)
            result += "\\" + parts[i];
    }
    result += "\\" + file;
    if (result.size() > size_t(QXLINK_MAX_PATH))
        return false;
    *destination = result;
    return true;
}

bool entryDestination(const QcfFileHeader &header, std::string *destination)
{
    char path[QCF_PATH_SIZE + 1];
    char name[QCF_NAME_SIZE + 1];
    qcf_path(&header, path);
    qcf_name(&header, name);
    return installDestination(path, name, destination);
}

// "\appl\web\index.bin" gives "\appl\web". Without a backslash the result is empty, which cannot
// happen for a path built by installDestination().
std::string destinationFolder(const std::string &destination)
{
    const std::string::size_type at = destination.rfind('\\');
    return at == std::string::npos ? std::string() : destination.substr(0, at);
}

bool readManifest(std::FILE *stream, QByteArray *manifest)
{
    QcfFileHeader header;
    std::rewind(stream);
    if (qcf_seek_file(&header, 0, stream, 0) != QCF_OK || !qcf_image_length_plausible(&header, stream))
        return false;
    // imageLength is at most 64 MiB here, so the byte for the terminator cannot wrap the size.
    std::vector<char> buffer(size_t(header.imageLength) + 1, '\0');
    uint32_t produced = 0;
    std::rewind(stream);
    if (qcf_extract_to_memory(stream, 0, buffer.data(), header.imageLength + 1, &produced, 0, false) != QCF_OK)
        return false;
    // The extract was offered one byte more than the image length, so the count is capped: for a
    // length of 100 the buffer has 101 bytes and the highest index written here is 100.
    buffer[produced < header.imageLength ? produced : header.imageLength] = '\0';
    *manifest = QByteArray(buffer.data());
    return true;
}

bool manifestNamesBoard(const QByteArray &manifest, const QByteArray &pattern) { return manifest.contains(pattern); }

// Entry 0 is the manifest and is not installed, so the walk starts at 1. Entries for other boards
// are passed over, since their paths are not used; the first bad entry decides the result.
EntryCheck checkEntries(std::FILE *stream, uint16_t count, const QByteArray &pattern)
{
    for (uint32_t k = 1; k < count; ++k) {
        QcfFileHeader header;
        std::rewind(stream);
        if (qcf_seek_file(&header, uint16_t(k), stream, 0) != QCF_OK)
            return EntryCheck::ReadFailed;
        if (!entrySelected(header, pattern))
            continue;
        std::string destination;
        if (!entryDestination(header, &destination))
            return EntryCheck::InvalidPath;
        if (!qcf_image_length_plausible(&header, stream))
            return EntryCheck::Inconsistent;
    }
    return EntryCheck::Ok;
}

// Unlike checkEntries(), this covers the manifest and the entries for other boards too, so damage
// anywhere refuses the package.
bool proveEntries(std::FILE *stream, uint16_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        QcfFileHeader header;
        std::rewind(stream);
        if (qcf_seek_file(&header, uint16_t(k), stream, 0) != QCF_OK || !qcf_image_length_plausible(&header, stream))
            return false;
        // The header search has moved the stream, and the verify call looks for the entry by
        // number again.
        std::rewind(stream);
        if (qcf_verify_file(stream, uint16_t(k), 0) != QCF_OK)
            return false;
    }
    return true;
}

} // namespace packagecheck
