#pragma once

#include <string>

class QTextCharFormat;
class QTextCursor;
class QTextTable;

// Writes report text, headings and table cells into a rich-text document. Texts are Latin-1 up to
// the first NUL; a newline becomes a paragraph break. A null format means the document's default.
class ReportWriter
{
public:
    QTextCharFormat defaultFormat() const;
    void insertText(QTextCursor &cursor, const std::string &text, const QTextCharFormat *format) const;
    void insertLine(QTextCursor &cursor, const std::string &text, const QTextCharFormat *format) const;
    // Writes through a cursor of its own; the caller's cursors stay where they are.
    void setCellText(QTextTable *table, int row, int column, const std::string &text,
                     const QTextCharFormat *format) const;
    // A bold cell.
    void setHeaderCell(QTextTable *table, int row, int column, const std::string &text) const;
    // The heading, then an empty plain block holding the cursor. The text is inserted as HTML.
    void insertHeading(QTextCursor &cursor, int level, const std::string &text) const;
};
