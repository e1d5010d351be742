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

// Where the elements of the text first nest deeper than the bound, found without recursion;
// false when they never do (or the text breaks off first, which the parser reports).
bool nestsTooDeep(const QByteArray &text, qint64 &line, qint64 &column)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > XmlFile::maxNesting) {
            line = reader.lineNumber();
            column = reader.columnNumber();
            return true;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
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
    // The parser descends one call per level: refuse a nesting that could exhaust the stack.
    if (nestsTooDeep(text, line, column)) {
        if (error) {
            *error =
                damage(path, line, column, QStringLiteral("elements nested deeper than %1 levels").arg(maxNesting));
        }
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

void XmlFile::fillTexts()
{
    for (int i = 0;; ++i) {
        const XmlElement *child = root->childAt(i);
        if (!child)
            break;
        if (child->isTextElement())
            texts.insert(child->tagName(), child->text());
    }
}

QString XmlFile::value(const QString &tag) const { return texts.value(tag); }

QDomElement XmlFile::rootElement() const { return root ? root->element() : QDomElement(); }
