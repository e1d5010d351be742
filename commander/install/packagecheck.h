#pragma once
// The checks a firmware package passes before anything is written to a kit: the manifest names the board,
// every entry that will be installed has a sound destination and a plausible size, and every entry reads
// whole with its length and CRC.

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <string>

struct QcfFileHeader;

namespace packagecheck {

// "%d%c": the board number and the letter 'A' + variant (board 3921, variant 0: "3921A").
QByteArray boardPattern(quint16 board, quint16 variant);

// An entry is installed when its path holds "COMMON" or the board pattern.
bool entrySelected(const QcfFileHeader &header, const QByteArray &pattern);

// The kit destination of an entry: its path without the first (selector) component, a backslash and the name.
// The path (one leading backslash allowed) splits at single backslashes into the selector and at least one
// folder; no part is empty, "." or ".."; the name is not empty, "." or ".." and holds no backslash; the
// destination fits the kit protocol's path length. False for anything else.
bool installDestination(const char *path, const char *name, std::string *destination);
// The destination of the entry whose header this is.
bool entryDestination(const QcfFileHeader &header, std::string *destination);
// The folder of a destination (everything before its last backslash).
std::string destinationFolder(const std::string &destination);

// Reads entry 0 as the manifest text (ending at its first 0 byte). False when the header cannot be read, its
// length is implausible or the extract fails.
bool readManifest(std::FILE *stream, QByteArray *manifest);
bool manifestNamesBoard(const QByteArray &manifest, const QByteArray &pattern);

enum class EntryCheck { Ok, ReadFailed, InvalidPath, Inconsistent };
// Reads the header of each entry 1 to count - 1; every selected entry must have a destination and an image
// length a buffer may be made for.
EntryCheck checkEntries(std::FILE *stream, uint16_t count, const QByteArray &pattern);

// Reads every entry 0 to count - 1 whole (compressed ones inflated as a stream): each must have a plausible
// image length, end inside the file and give its image length and image CRC-32. False at the first that
// does not.
bool proveEntries(std::FILE *stream, uint16_t count);

} // namespace packagecheck
