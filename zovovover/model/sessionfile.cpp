#include "zovovover/model/sessionfile.h"

#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

#include "util/displaytext.h"
#include "util/exceptions.h"
#include "util/fileutil.h"
#include "util/keyedhash.h"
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
// A component's name among its definition's texts.
const QString nameText = QStringLiteral("name");

// A refusal of the reader: its code and what is wrong, in words for the user.
struct Refusal
{
    int code;
    QString reason;
};

[[noreturn]] void refuse(int code, const QString &reason) { throw Refusal{code, reason}; }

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
            refuse(SessionFile::notXml, SessionFile::tooLargeReason());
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
            if (endsLine(m_pos))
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

    // LF, CR LF (counted at its LF) and a CR alone each end a line.
    bool endsLine(const char *p) const { return *p == '\n' || (*p == '\r' && (p + 1 == m_end || p[1] != '\n')); }

    bool startsWith(const char *text) const
    {
        const size_t length = std::strlen(text);
        return static_cast<size_t>(m_end - m_pos) >= length && std::memcmp(m_pos, text, length) == 0;
    }

    void skipPast(const char *text)
    {
        const char *found = std::search(m_pos, m_end, text, text + std::strlen(text));
        for (const char *p = m_pos; p < found; ++p)
            m_line += endsLine(p) ? 1 : 0;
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
            if (endsLine(m_pos))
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
                refuse(SessionFile::notXml,
                       QStringLiteral("The element %1 at line %2 carries more than %3 attributes.")
                           .arg(util::quotedText(QString::fromUtf8(name, nameLength)), QString::number(tagLine),
                                QString::number(SessionFile::maxAttributes)));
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

// A text of the file as a key of the reader's tables, hashed under the process's key: Qt's own string
// hash gives the same hash to texts that anybody can compute, whatever its seed, so a file of such texts
// would put every entry of a table into one bucket.
struct PooledText
{
    QStringView text;
    bool operator==(const PooledText &other) const { return text == other.text; }
};

uint qHash(const PooledText &key, uint seed) { return util::keyedHash(key.text, seed); }

// Texts that many elements repeat (tags, attribute names, "true", "14MHz") kept once. Bounded: a
// text past the bound is kept by its element alone.
class TextPool
{
public:
    QString text(const QStringRef &ref)
    {
        // Long texts (descriptions) are not repeated; hashing them would cost time alone.
        if (ref.size() > maxPooledLength)
            return ref.toString();
        // Looked up by a view of the parser's characters: nothing is made for a text already held.
        const auto found = m_texts.constFind(PooledText{QStringView(ref.unicode(), ref.size())});
        if (found != m_texts.constEnd())
            return *found;
        const QString text = ref.toString();
        if (m_texts.size() < maxTexts)
            m_texts.insert(PooledText{QStringView(text)}, text);
        return text;
    }

private:
    static constexpr int maxTexts = 4096;
    static constexpr int maxPooledLength = 256;
    // Each key views its own value's characters.
    QHash<PooledText, QString> m_texts;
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
        refuse(SessionFile::notXml, QStringLiteral("Not well-formed XML at %1: %2")
                                        .arg(position(reader), util::displayText(reader.errorString())));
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

// Appends a session file's text as UTF-8: markup straight from the model, one element a line, indented
// one blank per level, the attributes of each element in one fixed order, so that the same session
// gives the same bytes every time.
class SessionWriter
{
public:
    explicit SessionWriter(QByteArray &out) : m_out(out) {}

    // "<tag" at the given depth.
    void open(int depth, const char *tag)
    {
        m_out.append(depth, ' ');
        m_out += '<';
        m_out += tag;
    }
    // The end of a start tag: "/>" without children, ">" with.
    void close(bool withChildren) { m_out += withChildren ? ">\n" : "/>\n"; }
    void end(int depth, const char *tag)
    {
        m_out.append(depth, ' ');
        m_out += "</";
        m_out += tag;
        m_out += ">\n";
    }
    void attribute(const char *name, const QString &value) { attribute(QLatin1String(name), value); }
    void attribute(QLatin1String name, const QString &value)
    {
        m_out += ' ';
        m_out.append(name.data(), name.size());
        m_out += "=\"";
        appendValue(value);
        m_out += '"';
    }
    void attribute(const QString &name, const QString &value)
    {
        m_out += ' ';
        appendValue(name);
        m_out += "=\"";
        appendValue(value);
        m_out += '"';
    }

private:
    // A value as UTF-8 with the markup characters, and the line ends and tabs that reading would turn
    // into blanks, as references; characters that XML 1.0 cannot hold (most control characters, lone
    // surrogates, U+FFFE and U+FFFF) left out: written, they would leave a file no reader accepts.
    void appendValue(const QString &value)
    {
        const ushort *c = value.utf16();
        const ushort *const end = c + value.size();
        while (c < end) {
            const ushort u = *c++;
            if (u < 0x80) {
                switch (u) {
                case '&': m_out += "&amp;"; break;
                case '<': m_out += "&lt;"; break;
                case '>': m_out += "&gt;"; break;
                case '"': m_out += "&quot;"; break;
                case '\n': m_out += "&#xa;"; break;
                case '\r': m_out += "&#xd;"; break;
                case '\t': m_out += "&#x9;"; break;
                default:
                    if (u >= 0x20)
                        m_out += char(u);
                }
            } else if (u < 0x800) {
                m_out += char(0xC0 | (u >> 6));
                m_out += char(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u)) {
                if (c == end || !QChar::isLowSurrogate(*c))
                    continue;
                const uint code = QChar::surrogateToUcs4(u, *c++);
                m_out += char(0xF0 | (code >> 18));
                m_out += char(0x80 | ((code >> 12) & 0x3F));
                m_out += char(0x80 | ((code >> 6) & 0x3F));
                m_out += char(0x80 | (code & 0x3F));
            } else if (!QChar::isLowSurrogate(u) && u < 0xFFFE) {
                m_out += char(0xE0 | (u >> 12));
                m_out += char(0x80 | ((u >> 6) & 0x3F));
                m_out += char(0x80 | (u & 0x3F));
            }
        }
    }

    QByteArray &m_out;
};

// The settings' names in the order they are written: "enabled" first, then the others by name.
QStringList settingOrder(const QHash<QString, QVariant> &configuration)
{
    QStringList names = configuration.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const bool aEnabled = a == QLatin1String("enabled");
        const bool bEnabled = b == QLatin1String("enabled");
        if (aEnabled != bEnabled)
            return aEnabled;
        return a < b;
    });
    return names;
}

void writeComponent(SessionWriter &writer, const ComponentValues &component)
{
    writer.open(2, "Component");
    writer.attribute("name", component.texts().value(nameText));
    if (component.configuration.isEmpty()) {
        writer.close(false);
        return;
    }
    writer.close(true);
    writer.open(3, "Configuration");
    for (const QString &name : settingOrder(component.configuration))
        writer.attribute(name, component.configuration.value(name).toString());
    writer.close(false);
    writer.end(2, "Component");
}

void writeState(SessionWriter &writer, const State &state)
{
    writer.open(1, "State");
    writer.attribute("description", state.description());
    writer.attribute("energyMode", state.energyMode());
    writer.attribute("stateDuration", QString::number(state.duration(), 'g', 16));
    writer.attribute("useExternalCurrent", state.useExternalCurrent() ? QStringLiteral("1") : QStringLiteral("0"));
    if (state.useExternalCurrent())
        writer.attribute("externalCurrent", QString::number(state.externalCurrent(), 'g', 16));
    bool children = false;
    state.visitEnabledComponents([&](const ComponentValues &component) {
        if (!children)
            writer.close(true);
        children = true;
        writeComponent(writer, component);
    });
    if (children)
        writer.end(1, "State");
    else
        writer.close(false);
}

SessionFile parse(QIODevice *device)
{
    SessionFile session;
    const SessionElement root = parseElements(readAll(device));
    if (root.tagName() != rootTag)
        refuse(SessionFile::notSaveData,
               QStringLiteral("The root element is %1, not %2.").arg(util::quotedText(root.tagName()), util::quotedText(rootTag)));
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
                           .arg(versionTag, versionAttribute, util::quotedText(version), util::quotedText(formatVersion)));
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
    QByteArray bytes;
    // Some 2.7 KiB a state with every component enabled, most of it markup.
    bytes.reserve(int(std::min<qint64>(512 + qint64(states.size()) * 2800, maxFileSize)));
    SessionWriter writer(bytes);
    bytes += "<!DOCTYPE " + documentType.toLatin1() + ">\n";
    writer.open(0, "SaveData");
    writer.close(true);
    writer.open(1, "Version");
    writer.attribute("version", formatVersion);
    writer.close(false);
    writer.open(1, "SessionInfo");
    writer.attribute("sessionName", sessionName);
    writer.attribute("familyName", familyName);
    writer.close(false);
    writer.open(1, "Dezuruv");
    writer.attribute("type", dezuruvType);
    writer.attribute("parallel", QString::number(parallel));
    writer.attribute("series", QString::number(series));
    writer.close(false);
    for (const State *state : states)
        writeState(writer, *state);
    writer.end(0, "SaveData");
    return bytes;
}

QString SessionFile::tooLargeReason()
{
    return QStringLiteral("The file is larger than %1 MiB.").arg(maxFileSize >> 20);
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
        util::writeFiles({{fileName, bytes}});
    } catch (const util::IOException &error) {
        return fail(QString::fromStdString(error.reason()));
    }
    return true;
}
