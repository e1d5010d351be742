#include "util/xmlcheck.h"

#include <QXmlStreamReader>

namespace util {

namespace {

XmlTextFault check(QXmlStreamReader &reader, int maxNesting)
{
    XmlTextFault fault;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxNesting) {
            fault.message = QStringLiteral("elements nested deeper than %1 levels").arg(maxNesting);
            fault.line = reader.lineNumber();
            fault.column = reader.columnNumber();
            return fault;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError()) {
        fault.message = reader.errorString();
        fault.line = reader.lineNumber();
        fault.column = reader.columnNumber();
    }
    return fault;
}

} // namespace

XmlTextFault checkXmlText(const QByteArray &text, int maxNesting)
{
    QXmlStreamReader reader(text);
    return check(reader, maxNesting);
}

XmlTextFault checkXmlText(const QString &text, int maxNesting)
{
    QXmlStreamReader reader(text);
    return check(reader, maxNesting);
}

} // namespace util
