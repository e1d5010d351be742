#pragma once

#include "raduvore/xo/xolog.h"
#include "util/fileutil.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QString>

#include <memory>

// Reading rules shared by the oscillator data and mapping records: every child node in document
// order, tag names compared exactly by the caller, attributes never read.
namespace xo_reading {

// Calls visit(tagName, element) for each child element; other nodes have no tag name and are skipped.
template<typename Visit>
void forEachChildElement(const QDomElement &parent, Visit visit)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (!child.isNull())
            visit(child.tagName(), child);
    }
}

// The element's text as a number; a text that is no number gives 0.
inline double number(const QDomElement &element) { return element.text().toDouble(); }

// A code text without carriage returns, so a file with CR LF line ends gives the same code.
inline QString codeText(const QDomElement &element) { return element.text().remove(QLatin1Char('\r')); }

// Replaces an owned single child record: a repeated element's last occurrence wins.
template<typename Record>
void replaceOwned(Record *&slot, const QDomElement &element)
{
    auto record = std::make_unique<Record>(element);
    delete slot;
    slot = record.release();
}

// Appends a record read from the element to an owned list.
template<typename Record>
void appendOwned(QList<Record *> &records, const QDomElement &element)
{
    auto record = std::make_unique<Record>(element);
    records.append(record.get());
    record.release();
}

// Reads the file's records: one Record per child element named recordTag of the root, in document
// order, appended to records. A root of another name is reported and read all the same. Throws what
// util::parseXmlFile throws.
template<typename Record>
void readRecords(const QString &path, const QString &rootTag, const QString &recordTag, QList<Record *> &records)
{
    const std::unique_ptr<QDomDocument> document = util::parseXmlFile(path);
    const QDomElement root = document->documentElement();
    if (root.tagName() != rootTag)
        qCDebug(zkXo) << "Root tag name:" << root.tagName() << qUtf8Printable("(expected \"" + rootTag + "\")");
    forEachChildElement(root, [&](const QString &tag, const QDomElement &element) {
        if (tag == recordTag)
            appendOwned(records, element);
    });
}

} // namespace xo_reading
