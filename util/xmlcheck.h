#pragma once

#include <QByteArray>
#include <QString>

namespace util {

// What is wrong with an XML text, found in one pass without recursion: elements nested deeper than
// the bound (entities expanded), more elements than the bound, an element with more attributes than
// the bound, or a fault of the XML itself. A parser that builds a document descends one call per level
// and checks each attribute against all before it, so it may only see a text that passes.
struct XmlTextFault
{
    QString message; // empty when the text passes
    qint64 line = 0;
    qint64 column = 0;

    bool isEmpty() const { return message.isEmpty(); }
};

struct XmlBounds
{
    int maxNesting = 0;
    qint64 maxElements = -1; // -1: no bound
    int maxAttributes = -1;  // per element; -1: no bound
};

// Bytes: the encoding is taken from the text's declaration, as a parser of bytes takes it.
XmlTextFault checkXmlText(const QByteArray &text, int maxNesting);
XmlTextFault checkXmlText(const QByteArray &text, const XmlBounds &bounds);
// Text already decoded: any encoding the declaration names is ignored.
XmlTextFault checkXmlText(const QString &text, int maxNesting);
XmlTextFault checkXmlText(const QString &text, const XmlBounds &bounds);

} // namespace util
