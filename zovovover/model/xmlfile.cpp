#include "zovovover/model/xmlfile.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <QtGlobal>

#include "zovovover/model/xmlelement.h"

namespace {

QString damage(const QString &path, qint64 line, qint64 column, const QString &message)
{
    if (line > 0)
        return QStringLiteral("Could not set content: \"%1\" line %2, column %3: %4")
            .arg(path)
            .arg(line)
            .arg(column)
            .arg(message);
    return QStringLiteral("Could not set content: \"%1\": %2").arg(path, message);
}

// Reads the text as a stream, without recursion, and returns what is wrong with it: elements
// nested deeper than the bound (entities expanded) or a fault of the XML itself. The parser
// that builds the document descends one call per level, so it only sees a text that passes.
QString streamFault(const QByteArray &text, qint64 &line, qint64 &column)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > XmlFile::maxNesting) {
            line = reader.lineNumber();
            column = reader.columnNumber();
            return QStringLiteral("elements nested deeper than %1 levels").arg(XmlFile::maxNesting);
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (!reader.hasError())
        return QString();
    line = reader.lineNumber();
    column = reader.columnNumber();
    return reader.errorString();
}

} // namespace

XmlFile::XmlFile(const QString &path)
{
    QDomDocument document;
    QString error;
    switch (read(path, document, &error)) {
    case Reading::NotOpened: return;
    case Reading::Damaged: qFatal("%s", qPrintable(error)); return;
    case Reading::Parsed: break;
    }
    root = new XmlElement(document.documentElement());
    fillTexts();
}

XmlFile::XmlFile(const QDomElement &element) : root(new XmlElement(element)) { fillTexts(); }

XmlFile::~XmlFile() { delete root; }

XmlFile::Reading XmlFile::read(const QString &path, QDomDocument &document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reading::NotOpened;
    const QByteArray text = file.readAll();
    qint64 line = 0, column = 0;
    const QString fault = streamFault(text, line, column);
    if (!fault.isEmpty()) {
        if (error)
            *error = damage(path, line, column, fault);
        return Reading::Damaged;
    }
    QString message;
    int errorLine = 0, errorColumn = 0;
    if (!document.setContent(text, false, &message, &errorLine, &errorColumn)) {
        if (error)
            *error = damage(path, errorLine, errorColumn, message);
        return Reading::Damaged;
    }
    return Reading::Parsed;
}

void XmlFile::fillTexts() { texts = root->textTable(); }

QString XmlFile::value(const QString &tag) const { return texts.value(tag); }

QDomElement XmlFile::rootElement() const { return root ? root->element() : QDomElement(); }
