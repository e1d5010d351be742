#include "zovovover/model/sessionfile.h"

#include <QDomAttr>
#include <QDomDocumentType>
#include <QDomImplementation>
#include <QDomNamedNodeMap>
#include <QIODevice>
#include <QTextStream>
#include <QXmlStreamReader>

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
            throw SessionFile::notXml;
    }
}

// Builds the element tree of the text in one streaming pass, so that bad input is refused before
// anything deep or large is built: the text must be well-formed, nest no deeper than a session
// needs, and declare nothing in its document type (no entities to expand, no outside file to
// name). Text and comments are left out: the reader looks at elements and attributes only.
QDomDocument parseElements(const QByteArray &bytes)
{
    QDomDocument document;
    QDomNode parent; // null while the root is still to come
    int depth = 0;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > SessionFile::maxDepth)
                throw SessionFile::notXml;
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
                throw SessionFile::notXml;
            break;
        case QXmlStreamReader::EntityReference: throw SessionFile::notXml;
        default: break;
        }
    }
    if (reader.hasError())
        throw SessionFile::notXml;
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
        throw SessionFile::notSaveData;
    device->close();

    bool versionSeen = false;
    bool nameSeen = false;
    bool dezuruvSeen = false;
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        const QString tag = element.tagName();
        if (tag == versionTag) {
            if (element.attribute(versionAttribute, formatVersion) != formatVersion)
                throw SessionFile::badVersion;
            versionSeen = true;
        } else if (tag == sessionInfoTag) {
            // A name that is present but empty is a name: the new-session dialog accepts it.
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
    if (!nameSeen || session.familyName.isEmpty() || !versionSeen || !dezuruvSeen)
        throw SessionFile::incomplete;
    return session;
}

} // namespace

SessionFile SessionFile::read(QIODevice *device)
{
    try {
        SessionFile session = parse(device);
        device->close();
        return session;
    } catch (int) {
        device->close();
        throw;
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
