#include "util/xmlcheck.h"

#include <QXmlStreamReader>

namespace util {

namespace {

ushort code(char c) { return uchar(c); }
ushort code(QChar c) { return c.unicode(); }

// Counts start tags and their attributes in the raw text before the stream reader sees it: the reader
// compares every attribute of an element with all before it, so an element with many attributes takes
// time quadratic in their number. Markup in the document type's literals (entity values the reader may
// expand) counts too. Comments, CDATA sections and processing instructions end where the reader ends
// them. Over-counting only refuses a text earlier.
template<typename Text>
class MarkupScan
{
public:
    MarkupScan(const Text &text, const XmlBounds &bounds) : m_text(text), m_bounds(bounds) {}

    XmlTextFault run()
    {
        const int n = int(m_text.size());
        int i = 0;
        while (i < n && m_fault.isEmpty()) {
            if (at(i) != '<') {
                ++i;
                continue;
            }
            if (startsWith(i, "<!--"))
                i = after(i + 4, "-->");
            else if (startsWith(i, "<![CDATA["))
                i = after(i + 9, "]]>");
            else if (startsWith(i, "<?"))
                i = after(i + 2, "?>");
            else if (startsWith(i, "<!DOCTYPE"))
                i = documentType(i + 9);
            else if (at(i + 1) == '!' || at(i + 1) == '/')
                i += 2;
            else
                i = startTag(i);
        }
        return m_fault;
    }

private:
    ushort at(int i) const { return i < int(m_text.size()) ? code(m_text.at(i)) : 0; }

    bool startsWith(int i, const char *literal) const
    {
        for (int k = 0; literal[k]; ++k)
            if (at(i + k) != ushort(uchar(literal[k])))
                return false;
        return true;
    }

    // The position after the next `end` from i, or the text's end.
    int after(int i, const char *end) const
    {
        const int n = int(m_text.size());
        for (; i < n; ++i)
            if (startsWith(i, end))
                return i + int(qstrlen(end));
        return n;
    }

    void fail(int position, const QString &message)
    {
        qint64 line = 1, column = 1;
        for (int k = 0; k < position; ++k) {
            if (at(k) == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        m_fault.message = message;
        m_fault.line = line;
        m_fault.column = column;
    }

    void countElement(int position)
    {
        if (m_bounds.maxElements >= 0 && ++m_elements > m_bounds.maxElements)
            fail(position, QStringLiteral("more than %1 elements").arg(m_bounds.maxElements));
    }

    void countAttribute(int position, int *attributes)
    {
        if (m_bounds.maxAttributes >= 0 && ++*attributes > m_bounds.maxAttributes)
            fail(position, QStringLiteral("an element with more than %1 attributes").arg(m_bounds.maxAttributes));
    }

    int startTag(int i)
    {
        countElement(i);
        const int n = int(m_text.size());
        int attributes = 0;
        ushort quote = 0;
        for (++i; i < n && m_fault.isEmpty(); ++i) {
            const ushort c = at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                countAttribute(i, &attributes);
            } else if (c == '>' || c == '<') {
                return c == '>' ? i + 1 : i;
            }
        }
        return i;
    }

    // The document type declaration with its internal subset; markup inside its literals is counted as
    // if it stood in the document.
    int documentType(int i)
    {
        const int n = int(m_text.size());
        int brackets = 0;
        while (i < n && m_fault.isEmpty()) {
            const ushort c = at(i);
            if (c == '"' || c == '\'') {
                i = literal(i + 1, c);
            } else if (startsWith(i, "<!--")) {
                i = after(i + 4, "-->");
            } else if (startsWith(i, "<?")) {
                i = after(i + 2, "?>");
            } else if (c == '[') {
                ++brackets;
                ++i;
            } else if (c == ']') {
                --brackets;
                ++i;
            } else if (c == '>' && brackets <= 0) {
                return i + 1;
            } else {
                ++i;
            }
        }
        return i;
    }

    int literal(int i, ushort quote)
    {
        const int n = int(m_text.size());
        int attributes = 0;
        for (; i < n && m_fault.isEmpty(); ++i) {
            const ushort c = at(i);
            if (c == quote)
                return i + 1;
            if (c == '<' && at(i + 1) != '/' && at(i + 1) != '!' && at(i + 1) != '?')
                countElement(i);
            else if (c == '=')
                countAttribute(i, &attributes);
        }
        return i;
    }

    const Text &m_text;
    const XmlBounds m_bounds;
    qint64 m_elements = 0;
    XmlTextFault m_fault;
};

XmlTextFault check(QXmlStreamReader &reader, const XmlBounds &bounds)
{
    XmlTextFault fault;
    int depth = 0;
    qint64 elements = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > bounds.maxNesting)
                fault.message = QStringLiteral("elements nested deeper than %1 levels").arg(bounds.maxNesting);
            // Entities may add elements the scan of the raw text did not see.
            else if (bounds.maxElements >= 0 && ++elements > bounds.maxElements)
                fault.message = QStringLiteral("more than %1 elements").arg(bounds.maxElements);
            if (!fault.isEmpty()) {
                fault.line = reader.lineNumber();
                fault.column = reader.columnNumber();
                return fault;
            }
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

// Bytes or decoded text, as the stream reader takes them.
template<typename Text>
XmlTextFault checkText(const Text &text, const XmlBounds &bounds)
{
    if (bounds.maxElements >= 0 || bounds.maxAttributes >= 0) {
        const XmlTextFault fault = MarkupScan<Text>(text, bounds).run();
        if (!fault.isEmpty())
            return fault;
    }
    QXmlStreamReader reader(text);
    return check(reader, bounds);
}

} // namespace

XmlTextFault checkXmlText(const QByteArray &text, int maxNesting) { return checkText(text, XmlBounds{maxNesting}); }

XmlTextFault checkXmlText(const QByteArray &text, const XmlBounds &bounds) { return checkText(text, bounds); }

XmlTextFault checkXmlText(const QString &text, int maxNesting) { return checkText(text, XmlBounds{maxNesting}); }

XmlTextFault checkXmlText(const QString &text, const XmlBounds &bounds) { return checkText(text, bounds); }

} // namespace util
