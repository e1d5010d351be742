/*
 * Prints a node of the C code tree: its comment first, then the body supplied by the derived
 * class. A negative level adds the includes and definitions of the whole tree beforehand and then
 * continues at level 0.
 */
#include "raduvore/ccode/ccode.h"

namespace chip_config {

namespace {

// Calls f once per line, with a flag for the first: "a\nb" gives "a" and "b", and a trailing line
// feed gives one more, empty line.
template<typename F>
void forEachLine(const std::string &text, F f)
{
    if (text.empty())
        return;
    std::string::size_type start = 0;
    bool first = true;
    for (;;) {
        const auto end = text.find('\n', start);
        f(text.substr(start, end == std::string::npos ? std::string::npos : end - start), first);
        first = false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

} // namespace

void CCode::print(std::ostream &out, int level) const
{
    if (level < 0) {
        printIncludes(out);
        printDefinitions(out);
        level = 0;
    }
    if (!m_comment.empty())
        printComment(out, level);
    printBody(out, level);
}

void CCode::printIndent(std::ostream &out, int level)
{
    for (int i = 0; i < level; ++i)
        out << "  ";
}

void CCode::printIncludes(std::ostream &out) const
{
    // The set prints a name once, however many nodes ask for it, and in sorted order.
    std::set<std::string> names;
    collectIncludes(names);
    for (const std::string &name : names)
        out << "#include \"" << name << "\"\n";
    if (!names.empty())
        out << '\n';
}

void CCode::collectIncludes(std::set<std::string> &names) const { names.insert(m_includes.begin(), m_includes.end()); }

void CCode::printDefinitions(std::ostream &) const {}

void CCode::printLines(std::ostream &out, const std::string &text, int level)
{
    forEachLine(text, [&](const std::string &line, bool) {
        printIndent(out, level);
        out << line << '\n';
    });
}

void CCode::printComment(std::ostream &out, int level) const
{
    forEachLine(m_comment, [&](const std::string &line, bool first) {
        // The line feed goes before each later line, not after it, so the closing mark lands on
        // the last line.
        if (!first)
            out << '\n';
        printIndent(out, level);
        out << (first ? "/* " : " * ") << line;
    });
    out << " */\n";
}

} // namespace chip_config
