/*
 * Loads XML from a path or an existing element, wraps the root and copies the texts of its direct
 * children into a table for lookup by tag. The static read() does the parsing and reports its
 * outcome without ending the program, so it also serves callers that must survive a damaged file;
 * the path constructor builds on it.
 */
#include "zovovover/model/xmlfile.h"

#include <QDomDocument>
#include <QFile>
#include <QtGlobal>

#include "util/xmlcheck.h"
#include "zovovover/model/xmlelement.h"

namespace {

QString damage(const QString &path, qint64 line, qint64 column, const QString &message)
{
    // A line of zero or less means the position is unknown and is left out. Passing all arguments
    // to one arg() call keeps a "%1" inside the path or message from being replaced.
    if (line > 0)
        return QStringLiteral("Could not set content: \"%1\" line %2, column %3: %4")
            .arg(path, QString::number(line), QString::number(column), message);
    return QStringLiteral("Could not set content: \"%1\": %2").arg(path, message);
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
    // DOM nodes are reference counted, so the wrapped tree outlives the local document.
    m_root = new XmlElement(document.documentElement());
    fillTexts();
}

XmlFile::XmlFile(const QDomElement &element) : m_root(new XmlElement(element)) { fillTexts(); }

XmlFile::~XmlFile() { delete m_root; }

XmlFile::Reading XmlFile::read(const QString &path, QDomDocument &document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reading::NotOpened;
    const QByteArray text = file.readAll();
    // Checked first: the parser that builds the document descends one call per level.
    const util::XmlTextFault fault = util::checkXmlText(text, maxNesting);
    if (!fault.isEmpty()) {
        if (error)
            *error = damage(path, fault.line, fault.column, fault.message);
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

// Needs m_root, so it runs only after the root has been wrapped.
void XmlFile::fillTexts() { m_texts = m_root->textTable(); }

// An absent tag and an empty text both give an empty string.
QString XmlFile::value(const QString &tag) const { return m_texts.value(tag); }

QDomElement XmlFile::rootElement() const { return m_root ? m_root->element() : QDomElement(); }
