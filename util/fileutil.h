#pragma once

#include <QString>

#include <memory>
#include <string>

class QDomDocument;

namespace util {

// Files larger than this are refused by readFile.
constexpr qint64 maxReadFileSize = qint64(64) * 1024 * 1024;

// XML files whose elements nest deeper than this are refused by parseXmlFile.
constexpr int maxXmlNesting = 256;

// The whole content of a file or of a built-in resource (":/..."), byte for byte.
// Only regular files are read; throws IOException when the file cannot be opened or is too large.
std::string readFile(const QString &fileName);

// Replaces the file's content atomically; throws IOException when it cannot be written.
void writeFile(const QString &fileName, const std::string &content);

// Reads a file as Latin-1 text and parses it as XML; throws IOException on failure, also when
// its elements nest deeper than maxXmlNesting.
std::unique_ptr<QDomDocument> parseXmlFile(const QString &fileName);

} // namespace util
