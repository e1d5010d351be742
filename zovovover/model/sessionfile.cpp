#include "zovovover/model/sessionfile.h"

#include <QDomAttr>
#include <QDomDocumentType>
#include <QDomImplementation>
#include <QDomNamedNodeMap>
#include <QIODevice>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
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
const QString componentTag = QStringLiteral("Component");
const QString configurationTag = QStringLiteral("Configuration");
// Distinct components a read shares: far more than the definitions' components and settings give.
constexpr int maxShared = 4096;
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
    if (!device->isSequential())
        bytes.reserve(int(std::min(device->size(), SessionFile::maxFileSize + 1)));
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

// Counts the start tags of the text and the attributes of each and in all, and refuses the text
// past the bounds before the parser sees it: the parser compares every attribute of an element with
// every other, so that a flood of attributes would take minutes, and every element and attribute
// kept takes memory.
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
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

    bool startsWith(const char *text) const
    {
        const size_t length = std::strlen(text);
        return static_cast<size_t>(m_end - m_pos) >= length && std::memcmp(m_pos, text, length) == 0;
    }

    void skipPast(const char *text)
    {
        const char *found = std::search(m_pos, m_end, text, text + std::strlen(text));
        m_line += int(std::count(m_pos, found, '\n'));
        m_pos = std::min(m_end, found + std::strlen(text));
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
        while (m_pos < m_end && !isSpace(*m_pos) && *m_pos != '/' && *m_pos != '>')
            ++m_pos;
        const int nameLength = static_cast<int>(std::min<ptrdiff_t>(m_pos - name, 64));
        if (++m_elements > SessionFile::maxElements)
            refuse(SessionFile::notXml,
                   QStringLiteral("The file holds more than %1 elements.").arg(SessionFile::maxElements));
        int attributes = 0;
        skipMarkup(false, [&] {
            if (++m_attributes > SessionFile::maxAttributesInAll)
                refuse(SessionFile::notXml,
                       QStringLiteral("The file holds more than %1 attributes.").arg(SessionFile::maxAttributesInAll));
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
    int m_attributes = 0;
};

// Where the parser stands, for a reason.
QString position(const QXmlStreamReader &reader)
{
    return QStringLiteral("line %1, column %2").arg(reader.lineNumber()).arg(reader.columnNumber());
}

// Texts that many elements repeat (tags, attribute names, "true", "14MHz") kept once. Bounded: a
// text past the bound is kept by its element alone.
class TextPool
{
public:
    QString text(const QStringRef &ref)
    {
        // Looked up by a view of the parser's characters: nothing is made for a text already held.
        const auto found = m_texts.constFind(QStringView(ref.unicode(), ref.size()));
        if (found != m_texts.constEnd())
            return *found;
        const QString text = ref.toString();
        if (m_texts.size() < maxTexts)
            m_texts.insert(QStringView(text), text);
        return text;
    }

private:
    static constexpr int maxTexts = 4096;
    // Each key views its own value's characters.
    QHash<QStringView, QString> m_texts;
};

// An element being read: what it has so far.
struct OpenElement
{
    QString tag;
    QVector<SessionElement::Attribute> attributes;
    QVector<SessionElement> children;
};

// Whether the reader keeps an element of that tag whose parents are `open`: the root's Version,
// SessionInfo, Dezuruv and State children, a State's Component children and a Component's
// Configuration children, with their attributes. Nothing else is read.
bool kept(const QVector<OpenElement> &open, const QString &tag)
{
    switch (open.size()) {
    case 0: return true;
    case 1: return tag == versionTag || tag == sessionInfoTag || tag == dezuruvTag || tag == stateTag;
    case 2: return open[1].tag == stateTag && tag == componentTag;
    case 3: return tag == configurationTag;
    default: return false;
    }
}

// Reads the element tree of the text in one streaming pass, so that bad input is refused before
// anything deep or large is built: the text must be well-formed, nest no deeper than a session
// needs, hold no more states than a session may, and declare nothing in its document type (no
// entities to expand, no outside file to name). Text, comments and the elements that the reader
// does not look at are left out. Equal elements inside a state (a component with its settings,
// enabled alike in many states) share one.
// Takes out the blanks that stand alone between a '>' and the next '<' of the piece: the indentation a
// session file is written with, about a third of the parser's tokens. The reader keeps no text; blanks
// inside a tag, an attribute value or a text with other characters stay.
void removeIndentation(QByteArray *piece)
{
    char *out = piece->data();
    const char *in = out;
    const char *const end = in + piece->size();
    while (in < end) {
        const char c = *in++;
        *out++ = c;
        if (c != '>')
            continue;
        const char *blank = in;
        while (blank < end && (*blank == ' ' || *blank == '\n' || *blank == '\t' || *blank == '\r'))
            ++blank;
        if (blank < end && *blank == '<')
            in = blank;
    }
    piece->truncate(int(out - piece->constData()));
}

SessionElement readElements(const QByteArray &bytes, bool withoutIndentation)
{
    TextPool texts;
    QSet<SessionElement> shared;
    QVector<OpenElement> open;
    SessionElement root;
    int states = 0;
    int skipDepth = 0; // inside an element that is not kept
    // Fed a piece at a time: given the whole text, the parser would hold all of it decoded. A token
    // that a piece cuts off is read again from its start once the next piece is there, so a token
    // longer than a piece (a long comment) gets pieces twice as long each time.
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    int piece = 1 << 16;
    int fed = 0;
    bool tokenSinceFeed = true;
    const auto feed = [&] {
        piece = tokenSinceFeed ? 1 << 16 : std::min(piece, (1 << 30) / 2) * 2;
        const int size = std::min(piece, bytes.size() - fed);
        QByteArray text(bytes.constData() + fed, size);
        if (withoutIndentation)
            removeIndentation(&text);
        reader.addData(text);
        fed += size;
        tokenSinceFeed = false;
    };
    feed();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
            fed < bytes.size()) {
            feed();
            continue;
        }
        tokenSinceFeed = true;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const int depth = open.size() + skipDepth + 1;
            if (depth > SessionFile::maxDepth)
                refuse(SessionFile::notXml, QStringLiteral("Elements nest deeper than %1 levels at %2.")
                                                .arg(SessionFile::maxDepth)
                                                .arg(position(reader)));
            const QString tag = texts.text(reader.qualifiedName());
            if (skipDepth > 0 || !kept(open, tag)) {
                ++skipDepth;
                break;
            }
            if (open.size() == 1 && tag == stateTag && ++states > SessionFile::maxStates)
                refuse(SessionFile::notXml,
                       QStringLiteral("The file holds more than %1 states.").arg(SessionFile::maxStates));
            OpenElement element{tag, {}, {}};
            const QXmlStreamAttributes attributes = reader.attributes();
            element.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &attribute : attributes)
                element.attributes.append({texts.text(attribute.qualifiedName()), texts.text(attribute.value())});
            open.append(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (skipDepth > 0) {
                --skipDepth;
                break;
            }
            OpenElement element = open.takeLast();
            SessionElement closed(element.tag, element.attributes, element.children);
            if (open.isEmpty()) {
                root = closed;
                break;
            }
            if (open.size() >= 2) {
                const auto same = shared.constFind(closed);
                if (same != shared.constEnd())
                    closed = *same;
                else if (shared.size() < maxShared)
                    shared.insert(closed);
            }
            open.last().children.append(closed);
            break;
        }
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
    return root;
}

// Reads the text without its indentation first. The blanks taken out change no element and no
// attribute, so a text refused there is refused as it stands too: it is read again for the line and
// column its refusal names.
SessionElement parseElements(const QByteArray &bytes)
{
    MarkupCounter(bytes).check();
    try {
        return readElements(bytes, true);
    } catch (const Refusal &) {
    }
    return readElements(bytes, false);
}

// A count of the battery setup: a decimal integer, 0 for any other text.
int count(const SessionElement &element, const QString &name)
{
    bool ok = false;
    const int value = element.attribute(name, QStringLiteral("1")).toInt(&ok, 10);
    return ok ? value : 0;
}

// The text without the characters that XML 1.0 cannot hold (most control characters, lone
// surrogates, U+FFFE and U+FFFF): written as they are, they would leave a file no reader accepts.
QString xmlText(const QString &text)
{
    const auto unheld = [](ushort u) {
        return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || (u >= 0xD800 && u < 0xE000) || u >= 0xFFFE;
    };
    // Most texts hold none of them (surrogates, even in pairs, take the long way).
    if (std::none_of(text.utf16(), text.utf16() + text.size(), unheld))
        return text;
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

// An attribute value as the file holds it: markup characters, and the line ends and tabs that
// reading would turn into blanks, as references; characters XML cannot hold left out.
void appendEscaped(QString &out, const QString &value)
{
    const QString text = xmlText(value);
    const QChar *plain = text.constData();
    const QChar *const end = plain + text.size();
    for (const QChar *c = plain; c < end; ++c) {
        const char *reference = nullptr;
        switch (c->unicode()) {
        case '&': reference = "&amp;"; break;
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        case '"': reference = "&quot;"; break;
        case '\n': reference = "&#xa;"; break;
        case '\r': reference = "&#xd;"; break;
        case '\t': reference = "&#x9;"; break;
        default: continue;
        }
        out.append(plain, int(c - plain));
        out += QLatin1String(reference);
        plain = c + 1;
    }
    out.append(plain, int(end - plain));
}

// An element and its child elements, one a line, indented one blank per level: the framing the DOM
// writer gives the rest of the file.
void writeElement(QString &out, const QDomElement &element, int depth)
{
    out += QString(depth, QLatin1Char(' ')) + QLatin1Char('<') + element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        out += QLatin1Char(' ') + attribute.name() + QLatin1String("=\"");
        appendEscaped(out, attribute.value());
        out += QLatin1Char('"');
    }
    QDomElement child = element.firstChildElement();
    if (child.isNull()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1String(">\n");
    for (; !child.isNull(); child = child.nextSiblingElement())
        writeElement(out, child, depth + 1);
    out += QString(depth, QLatin1Char(' ')) + QLatin1String("</") + element.tagName() + QLatin1String(">\n");
}

SessionFile parse(QIODevice *device)
{
    SessionFile session;
    const SessionElement root = parseElements(readAll(device));
    if (root.tagName() != rootTag)
        refuse(SessionFile::notSaveData,
               QStringLiteral("The root element is %1, not %2.").arg(quoted(root.tagName()), quoted(rootTag)));
    device->close();

    bool versionSeen = false;
    bool infoSeen = false;
    bool nameSeen = false;
    bool dezuruvSeen = false;
    for (const SessionElement &element : root.children()) {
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

    cleanAttributes(root);

    QByteArray bytes;
    {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        // The locale's codec would be Qt's default.
        stream.setCodec("UTF-8");
        document.save(stream, 1);
    }
    if (states.isEmpty())
        return bytes;
    // The states go in before the root's end tag, each written from a tree of its own: a tree of the
    // whole session would hold a node for every attribute, and the DOM writer asks the codec about
    // every character it writes.
    const QByteArray end = "</" + rootTag.toUtf8() + ">\n";
    bytes.chop(end.size());
    QString stateText;
    for (const State *state : states) {
        QDomDocument own;
        stateText.clear();
        writeElement(stateText, state->toXml(own), 1);
        bytes += stateText.toUtf8();
    }
    return bytes + end;
}

QString SessionFile::boundsProblem(const QByteArray &text, int states)
{
    if (states > maxStates)
        return QStringLiteral("The session holds %1 states; a session file holds at most %2.")
            .arg(states)
            .arg(maxStates);
    if (text.size() > maxFileSize)
        return QStringLiteral("The session file would be larger than %1 MiB.").arg(maxFileSize >> 20);
    try {
        MarkupCounter(text).check();
    } catch (const Refusal &refusal) {
        return refusal.reason;
    }
    return QString();
}

bool SessionFile::write(const QString &fileName, const QString &sessionName, const QString &familyName,
                        const QString &dezuruvType, int parallel, int series, const QList<const State *> &states,
                        QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (states.size() > maxStates)
        return fail(boundsProblem(QByteArray(), states.size()));
    const QByteArray bytes = text(sessionName, familyName, dezuruvType, parallel, series, states);
    // What the reader would refuse is not written: the old file stays.
    const QString problem = boundsProblem(bytes, states.size());
    if (!problem.isEmpty())
        return fail(problem);
    try {
        util::writeFile(fileName, bytes.toStdString());
    } catch (const util::IOException &) {
        return false;
    }
    return true;
}
