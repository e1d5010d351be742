/*
 * Puts Latin-1 text into a QTextDocument through cursors. Plain text, lines and table cells all
 * pass through insertText, which converts the text and falls back to the default format. Headings
 * take another path, as HTML, and then reset the block so that body text can follow.
 */
#include "reportwriter.h"

#include <boost/format.hpp>

#include <QFont>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTable>

#include <cstring>

namespace {

QString reportText(const std::string &text)
{
    // The text ends at the first NUL or at its size, whichever comes first.
    const size_t length = ::strnlen(text.data(), text.size());
    return QString::fromLatin1(text.data(), int(length));
}

void setHeadingLevel(QTextCursor &cursor, int level)
{
    QTextBlockFormat format = cursor.blockFormat();
    format.setHeadingLevel(level);
    cursor.setBlockFormat(format);
}

} // namespace

QTextCharFormat ReportWriter::defaultFormat() const { return QTextCharFormat(); }

void ReportWriter::insertText(QTextCursor &cursor, const std::string &text, const QTextCharFormat *format) const
{
    const QString converted = reportText(text);
    if (converted.isEmpty())
        return;
    cursor.insertText(converted, format ? *format : defaultFormat());
}

void ReportWriter::insertLine(QTextCursor &cursor, const std::string &text, const QTextCharFormat *format) const
{
    // Cutting at the first NUL before adding the newline matters: behind a NUL, the newline would
    // be dropped by reportText.
    insertText(cursor, std::string(text.c_str()) + "\n", format);
}

void ReportWriter::setCellText(QTextTable *table, int row, int column, const std::string &text,
                               const QTextCharFormat *format) const
{
    QTextCursor cellCursor = table->cellAt(row, column).firstCursorPosition();
    insertText(cellCursor, text, format);
}

void ReportWriter::setHeaderCell(QTextTable *table, int row, int column, const std::string &text) const
{
    QTextCharFormat bold = defaultFormat();
    bold.setFontWeight(QFont::Bold);
    setCellText(table, row, column, text, &bold);
}

void ReportWriter::insertHeading(QTextCursor &cursor, int level, const std::string &text) const
{
    // Level 2 with \"ABC\" gives \"<h2>ABC</h2>\". The text is an argument of the format, so
    // percent signs in it are not read as placeholders.
    const std::string html = (boost::format("<h%1%>%2%</h%1%>") % level % text).str();
    cursor.insertHtml(reportText(html));
    // insertBlock copies the heading level; the heading keeps it, the new block gets none.
    setHeadingLevel(cursor, level);
    cursor.insertBlock();
    setHeadingLevel(cursor, 0);
}
