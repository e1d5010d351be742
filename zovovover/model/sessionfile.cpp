#include "zovovover/model/sessionfile.h"

#include <QDomAttr>
#include <QDomDocumentType>
#include <QDomImplementation>
#include <QDomNamedNodeMap>
#include <QIODevice>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "util/exceptions.h"
#include "util/fileutil.h"
#include "zovovover/model/state.h"

namespace {

const QString documentType = QStringLiteral("zKDezuruvML");
const QString rootTag = QStringLiteral("SaveData");
const QString versionTag = QStringLiteral("Version");
const QString sessionInfoTag = QStringLiteral("SessionInfo");
const QString dezuruvTag = QStringLiteral("Dezuruv");
const QString stateTag = QStringLiteral("State");
const QString versionAttribute = QStringLiteral("version");
const QString sessionNameAttribute = QStringLiteral("sessionName");
const QString familyNameAttribute = QStringLiteral("familyName");
const QString typeAttribute = QStringLiteral("type");
const QString parallelAttribute = QStringLiteral("parallel");
const QString seriesAttribute = QStringLiteral("series");
const QString formatVersion = QStringLiteral("1");

// A refusal of the reader: its code and what is wrong, in words for the user.
struct Refusal
{
    int code;
    QString reason;
};

[[noreturn]] void refuse(int code, const QString &reason) { throw Refusal{code, reason}; }

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The whole content of the device, or the refusal when it is larger than a session file can be.
QByteArray readAll(QIODevice *device)
{
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = device->read(1 << 16);
        if (chunk.isEmpty())
            return bytes;
        bytes.append(chunk);
        if (bytes.size() > SessionFile::maxFileSize)
            refuse(SessionFile::notXml,
                   QStringLiteral("The file is larger than %1 MiB.").arg(SessionFile::maxFileSize >> 20));
    }
}

// Counts the start tags of the text and the attributes of each, and refuses the text past the
// bounds before the parser sees it: the parser compares every attribute of an element with every
// other, so that a flood of attributes would take minutes, and builds every element it meets.
// Comments, character data, processing instructions and declarations are stepped over; a text
// that is not well-formed is left to the parser to refuse.
class MarkupCounter
{
public:
    explicit MarkupCounter(const QByteArray &bytes) : m_pos(bytes.constData()), m_end(m_pos + bytes.size()) {}

    void check()
    {
        while (m_pos < m_end) {
            if (*m_pos == '\n')
                ++m_line;
            if (*m_pos++ != '<')
                continue;
            if (startsWith("!--")) {
                skipPast("-->");
            } else if (startsWith("![CDATA[")) {
                skipPast("]]>");
            } else if (startsWith("?")) {
                skipPast("?>");
            } else if (startsWith("!")) {
                skipMarkup(true, [] {});
            } else if (startsWith("/")) {
                skipPast(">");
            } else {
                startTag();
            }
        }
    }

private:
    bool startsWith(const char *text) const
    {
        const size_t length = std::strlen(text);
        return static_cast<size_t>(m_end - m_pos) >= length && std::memcmp(m_pos, text, length) == 0;
    }

    void skipPast(const char *text)
    {
        while (m_pos < m_end && !startsWith(text)) {
            if (*m_pos++ == '\n')
                ++m_line;
        }
        m_pos = std::min(m_end, m_pos + std::strlen(text));
    }

    // Steps past the '>' that ends the markup, outside quoted values, and in a declaration also
    // outside its bracketed subset; `equals` runs for each '=' outside the quotes. A '<' ends a
    // tag early: it cannot stand there, and the parser tells what is wrong.
    template<typename Equals>
    void skipMarkup(bool declaration, Equals equals)
    {
        int brackets = 0;
        char quote = 0;
        for (; m_pos < m_end; ++m_pos) {
            const char c = *m_pos;
            if (c == '\n')
                ++m_line;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                equals();
            } else if (declaration && (c == '[' || c == ']')) {
                brackets += c == '[' ? 1 : -1;
            } else if ((c == '>' && brackets <= 0) || (c == '<' && !declaration)) {
                ++m_pos;
                return;
            }
        }
    }

    // A start tag: its name, then one '=' per attribute.
    void startTag()
    {
        const int tagLine = m_line;
        const char *name = m_pos;
        while (m_pos < m_end && !std::isspace(static_cast<unsigned char>(*m_pos)) && *m_pos != '/' && *m_pos != '>')
            ++m_pos;
        const int nameLength = static_cast<int>(std::min<ptrdiff_t>(m_pos - name, 64));
        if (++m_elements > SessionFile::maxElements)
            refuse(SessionFile::notXml,
                   QStringLiteral("The file holds more than %1 elements.").arg(SessionFile::maxElements));
        int attributes = 0;
        skipMarkup(false, [&] {
            if (++attributes > SessionFile::maxAttributes)
                refuse(SessionFile::notXml, QStringLiteral("The element %1 at line %2 carries more than %3 attributes.")
                                                .arg(quoted(QString::fromUtf8(name, nameLength)))
                                                .arg(tagLine)
                                                .arg(SessionFile::maxAttributes));
        });
    }

    const char *m_pos;
    const char *m_end;
    int m_line = 1;
    int m_elements = 0;
};

// Where the parser stands, for a reason.
QString position(const QXmlStreamReader &reader)
{
    return QStringLiteral("line %1, column %2").arg(reader.lineNumber()).arg(reader.columnNumber());
}

// Builds the element tree of the text in one streaming pass, so that bad input is refused before
// anything deep or large is built: the text must be well-formed, nest no deeper than a session
// needs, and declare nothing in its document type (no entities to expand, no outside file to
// name). Text and comments are left out: the reader looks at elements and attributes only.
QDomDocument parseElements(const QByteArray &bytes)
{
    MarkupCounter(bytes).check();
    QDomDocument document;
    QDomNode parent; // null while the root is still to come
    int depth = 0;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > SessionFile::maxDepth)
                refuse(SessionFile::notXml, QStringLiteral("Elements nest deeper than %1 levels at %2.")
                                                .arg(SessionFile::maxDepth)
                                                .arg(position(reader)));
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            parent = parent.isNull() ? document.appendChild(element) : parent.appendChild(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            parent = parent.parentNode();
            break;
        case QXmlStreamReader::DTD:
            if (!reader.dtdSystemId().isEmpty() || !reader.dtdPublicId().isEmpty() ||
                !reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty() ||
                reader.text().contains(QLatin1Char('[')))
                refuse(SessionFile::notXml,
                       QStringLiteral("The document type declaration ending at %1 declares entities or names "
                                      "another file; a session file's declares nothing.")
                           .arg(position(reader)));
            break;
        case QXmlStreamReader::EntityReference:
            refuse(SessionFile::notXml,
                   QStringLiteral("The entity reference at %1 is not expanded.").arg(position(reader)));
        default: break;
        }
    }
    if (reader.hasError())
        refuse(SessionFile::notXml,
               QStringLiteral("Not well-formed XML at %1: %2").arg(position(reader), reader.errorString()));
    return document;
}

// A count of the battery setup: a decimal integer, 0 for any other text.
int count(const QDomElement &element, const QString &name)
{
    bool ok = false;
    const int value = element.attribute(name, QStringLiteral("1")).toInt(&ok, 10);
    return ok ? value : 0;
}

// The text without the characters that XML 1.0 cannot hold (most control characters, lone
// surrogates, U+FFFE and U+FFFF): written as they are, they would leave a file no reader accepts.
QString xmlText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean.append(c);
            clean.append(text.at(++i));
            continue;
        }
        const ushort u = c.unicode();
        if (c.isSurrogate() || (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF)
            continue;
        clean.append(c);
    }
    return clean;
}

void cleanAttributes(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        const QString clean = xmlText(attribute.value());
        if (clean != attribute.value())
            attribute.setValue(clean);
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        cleanAttributes(child);
}

SessionFile parse(QIODevice *device)
{
    SessionFile session;
    session.document = parseElements(readAll(device));
    const QDomElement root = session.document.documentElement();
    if (root.tagName() != rootTag)
        refuse(SessionFile::notSaveData,
               QStringLiteral("The root element is %1, not %2.").arg(quoted(root.tagName()), quoted(rootTag)));
    device->close();

    bool versionSeen = false;
    bool infoSeen = false;
    bool nameSeen = false;
    bool dezuruvSeen = false;
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        const QString tag = element.tagName();
        if (tag == versionTag) {
            const QString version = element.attribute(versionAttribute, formatVersion);
            if (version != formatVersion)
                refuse(SessionFile::badVersion,
                       QStringLiteral("The %1 element's %2 is %3; only %4 is read.")
                           .arg(versionTag, versionAttribute, quoted(version), quoted(formatVersion)));
            versionSeen = true;
        } else if (tag == sessionInfoTag) {
            // A name that is present but empty is a name: the new-session dialog accepts it.
            infoSeen = true;
            nameSeen = element.hasAttribute(sessionNameAttribute);
            session.sessionName = element.attribute(sessionNameAttribute);
            session.familyName = element.attribute(familyNameAttribute);
        } else if (tag == dezuruvTag) {
            session.dezuruvType = element.attribute(typeAttribute, QStringLiteral("CR2016"));
            session.parallel = count(element, parallelAttribute);
            session.series = count(element, seriesAttribute);
            dezuruvSeen = true;
        } else if (tag == stateTag) {
            session.states.append(element);
        }
    }
    const auto incomplete = [](const QString &why) { refuse(SessionFile::incomplete, why); };
    if (!infoSeen)
        incomplete(QStringLiteral("The file has no %1 element.").arg(sessionInfoTag));
    if (!nameSeen)
        incomplete(QStringLiteral("The %1 element has no %2.").arg(sessionInfoTag, sessionNameAttribute));
    if (session.familyName.isEmpty())
        incomplete(QStringLiteral("The %1 element's %2 is missing or empty.").arg(sessionInfoTag, familyNameAttribute));
    if (!versionSeen)
        incomplete(QStringLiteral("The file has no %1 element.").arg(versionTag));
    if (!dezuruvSeen)
        incomplete(QStringLiteral("The file has no %1 element.").arg(dezuruvTag));
    return session;
}

} // namespace

SessionFile SessionFile::read(QIODevice *device, QString *reason)
{
    try {
        SessionFile session = parse(device);
        device->close();
        return session;
    } catch (const Refusal &refusal) {
        device->close();
        if (reason)
            *reason = refusal.reason;
        throw refusal.code;
    }
}

QByteArray SessionFile::text(const QString &sessionName, const QString &familyName, const QString &dezuruvType,
                             int parallel, int series, const QList<const State *> &states)
{
    QDomDocument document(QDomImplementation().createDocumentType(documentType, QString(), QString()));
    QDomElement root = document.createElement(rootTag);
    document.appendChild(root);

    QDomElement version = document.createElement(versionTag);
    version.setAttribute(versionAttribute, 1);
    root.appendChild(version);

    QDomElement info = document.createElement(sessionInfoTag);
    info.setAttribute(sessionNameAttribute, sessionName);
    info.setAttribute(familyNameAttribute, familyName);
    root.appendChild(info);

    QDomElement dezuruv = document.createElement(dezuruvTag);
    dezuruv.setAttribute(typeAttribute, dezuruvType);
    dezuruv.setAttribute(parallelAttribute, parallel);
    dezuruv.setAttribute(seriesAttribute, series);
    root.appendChild(dezuruv);

    for (const State *state : states)
        root.appendChild(state->toXml(document));
    cleanAttributes(root);

    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    // The locale's codec would be Qt's default.
    stream.setCodec("UTF-8");
    document.save(stream, 1);
    stream.flush();
    return bytes;
}

bool SessionFile::write(const QString &fileName, const QString &sessionName, const QString &familyName,
                        const QString &dezuruvType, int parallel, int series, const QList<const State *> &states)
{
    const QByteArray bytes = text(sessionName, familyName, dezuruvType, parallel, series, states);
    try {
        util::writeFile(fileName, bytes.toStdString());
    } catch (const util::IOException &) {
        return false;
    }
    return true;
}
