#pragma once

#include <gc/gc_cpp.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace chip_config {

// Node of a generated C code tree. Nodes live on the collector's heap and are shared by pointer;
// gc_cleanup runs the destructors so the text members are released with the node.
class CCode : public gc_cleanup
{
public:
    CCode() = default;
    virtual ~CCode() = default;

    std::string m_comment;
    std::vector<std::string> m_includes;

    // A negative level prints the whole file: includes, function definitions, then the tree at level 0.
    void print(std::ostream &out, int level) const;
    static void printIndent(std::ostream &out, int level);
    void printIncludes(std::ostream &out) const;

    virtual void printBody(std::ostream &out, int level) const = 0;
    virtual void collectIncludes(std::set<std::string> &names) const;
    virtual void printDefinitions(std::ostream &out) const;

protected:
    // Each line of text at the given level; line feeds separate lines and an empty text has none.
    static void printLines(std::ostream &out, const std::string &text, int level);

private:
    void printComment(std::ostream &out, int level) const;
};

} // namespace chip_config
