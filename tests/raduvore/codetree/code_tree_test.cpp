/*
 * Checks how a tree of code nodes is printed. At level -1 the sorted includes come first, then the
 * definitions behind function calls, then the body; from level 0 upwards only the body is printed,
 * indented by two spaces for each level. Containers print their children in the order they were
 * added, and openBlock() and closeBlock() add braces and shift what lies between them. Nodes are
 * garbage collected, so several tests force a collection to show that a tree stays whole.
 */
#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/cfunctioncall.h"
#include "raduvore/ccode/chardcode.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace chip_config;

namespace {

std::string printed(const CCode *node, int level)
{
    std::ostringstream out;
    node->print(out, level);
    return out.str();
}

CHardCode *hard(const std::string &text, const std::string &comment = std::string())
{
    auto *node = new CHardCode(text);
    node->m_comment = comment;
    return node;
}

} // namespace

TEST(CodeTree, WholeFileExample)
{
    auto *root = new CCodeContainer;
    root->add(hard("void f(void)"));
    // Children added from here until closeBlock() are indented one level deeper.
    root->openBlock();
    auto *x = hard("x = 1;", "Set x");
    x->m_includes.push_back("qx_cmu.h");
    root->add(x);
    root->add(CHardCode::NEWLINE);
    // The definition hangs on the call but is printed before f, so the generated C declares
    // g_setup ahead of its use.
    root->add(new CFunctionCall("g_setup();", hard("void g_setup(void)\n{\n}")));
    root->closeBlock();

    GC_gcollect();

    EXPECT_EQ(printed(root, -1), "#include \"qx_cmu.h\"\n"
                                 "\n"
                                 "void g_setup(void)\n"
                                 "{\n"
                                 "}\n"
                                 "void f(void)\n"
                                 "{\n"
                                 "  /* Set x */\n"
                                 "  x = 1;\n"
                                 "  \n"
                                 "  g_setup();\n"
                                 "}\n");
}

struct CommentCase
{
    const char *comment;
    int level;
    const char *expected;
};

class CommentBlock : public ::testing::TestWithParam<CommentCase>
{};

TEST_P(CommentBlock, PrintsAboveTheBody)
{
    const CommentCase &c = GetParam();
    EXPECT_EQ(printed(hard("x;", c.comment), c.level), c.expected);
}

// An empty comment prints nothing at all. A line feed always starts a new comment line, so
// "first\n" ends in a line holding only the star and the closing mark.
INSTANTIATE_TEST_SUITE_P(CodeTree, CommentBlock,
                         ::testing::Values(CommentCase{"", 0, "x;\n"}, CommentCase{"one", 0, "/* one */\nx;\n"},
                                           CommentCase{"first\nsecond", 1, "  /* first\n   * second */\n  x;\n"},
                                           CommentCase{"first\n", 0, "/* first\n *  */\nx;\n"},
                                           CommentCase{"\n", 0, "/* \n *  */\nx;\n"}));

struct LinesCase
{
    const char *text;
    int level;
    const char *expected;
};

class HardCodeLines : public ::testing::TestWithParam<LinesCase>
{};

TEST_P(HardCodeLines, CutAtLineFeeds)
{
    const LinesCase &c = GetParam();
    EXPECT_EQ(printed(hard(c.text), c.level), c.expected);
}

// Empty text gives no line, but a trailing line feed gives an extra empty one, which is still
// indented: "a\n" at level 1 ends in two spaces. A negative level such as -5 counts as no
// indentation.
INSTANTIATE_TEST_SUITE_P(CodeTree, HardCodeLines,
                         ::testing::Values(LinesCase{"", 0, ""}, LinesCase{"a\nb", 2, "    a\n    b\n"},
                                           LinesCase{"a\n", 1, "  a\n  \n"}, LinesCase{"\na", 0, "\na\n"},
                                           LinesCase{"a\n\nb", 0, "a\n\nb\n"}, LinesCase{"a", -5, "a\n"}));

// NEWLINE prints one line, indented like any other, while EMPTY and an ordinary node with empty
// text print none.
TEST(CodeTree, SharedStaticsAreToldApartByIdentity)
{
    EXPECT_EQ(printed(CHardCode::NEWLINE, 0), "\n");
    EXPECT_EQ(printed(CHardCode::NEWLINE, 1), "  \n");
    EXPECT_EQ(printed(CHardCode::EMPTY, 3), "");
    EXPECT_EQ(printed(hard(""), 1), "");
}

// "Zeta.h" comes first because capitals have lower byte values than small letters. qx_cmu.h is
// named by both nodes but printed once.
TEST(CodeTree, IncludesAreSortedByBytesWithoutDuplicates)
{
    auto *root = new CCodeContainer;
    auto *a = hard("a;");
    a->m_includes = {"qx_usart.h", "qx_cmu.h"};
    auto *b = hard("b;");
    b->m_includes = {"qx_cmu.h", "Zeta.h"};
    root->add(a);
    root->add(b);
    EXPECT_EQ(printed(root, -1), "#include \"Zeta.h\"\n"
                                 "#include \"qx_cmu.h\"\n"
                                 "#include \"qx_usart.h\"\n"
                                 "\n"
                                 "a;\nb;\n");
}

// Includes are gathered from the call and not from its definition, so whoever builds a call must
// put the headers its definition needs on the call itself.
TEST(CodeTree, DefinitionIncludesNeverReachTheOutput)
{
    auto *definition = hard("void g(void) {}");
    definition->m_includes.push_back("hidden.h");
    auto *call = new CFunctionCall("g();", definition);
    call->m_includes.push_back("shown.h");
    EXPECT_EQ(printed(call, -1), "#include \"shown.h\"\n\nvoid g(void) {}\ng();\n");
}

// Unlike includes, definitions are not merged, even when the same node occurs twice. Adding one
// call repeatedly thus repeats the function in the output.
TEST(CodeTree, FunctionCallOccurringTwicePrintsItsDefinitionTwice)
{
    auto *call = new CFunctionCall("g();", hard("void g(void);"));
    auto *root = new CCodeContainer;
    root->add(call);
    root->add(call);
    EXPECT_EQ(printed(root, -1), "void g(void);\nvoid g(void);\ng();\ng();\n");
}

TEST(CodeTree, BlocksIndentTheirChildren)
{
    auto *inner = new CCodeContainer;
    inner->openBlock();
    inner->add(hard("x;"));
    inner->closeBlock();
    EXPECT_EQ(printed(inner, 0), "{\n  x;\n}\n");

    // Neither block is closed, and printing adds no missing braces. The levels add up: 1 from the
    // call and 2 from the blocks put "deep;" behind six spaces.
    auto *outer = new CCodeContainer;
    outer->openBlock();
    outer->openBlock();
    outer->add(hard("deep;"));
    EXPECT_EQ(printed(outer, 1), "  {\n    {\n      deep;\n");
}

// The blank line after the includes must appear only if there are any, or these two texts would
// differ.
TEST(CodeTree, WholeFileWithoutIncludesOrCallsEqualsLevelZero)
{
    auto *root = new CCodeContainer;
    root->m_comment = "c";
    root->add(hard("a;", "note"));
    root->add(CHardCode::NEWLINE);
    EXPECT_EQ(printed(root, -1), printed(root, 0));
}

TEST(CodeTree, TreeSurvivesCollectionsWhileBuilding)
{
    auto *root = new CCodeContainer;
    for (int i = 0; i < 2000; ++i) {
        auto *node = hard("line" + std::to_string(i) + ";");
        node->m_includes.push_back("h" + std::to_string(i % 7) + ".h");
        root->add(node);
        // Collecting while the tree grows checks that nodes reachable only through the root's
        // children are kept.
        if (i % 500 == 0)
            GC_gcollect();
    }
    GC_gcollect();
    const std::string text = printed(root, 0);
    // The text starts with the first node although every node has an include, since level 0 prints
    // none.
    EXPECT_EQ(text.substr(0, 7), "line0;\n");
    EXPECT_NE(text.find("line1999;\n"), std::string::npos);
    ASSERT_EQ(root->m_children.size(), 2000u);
}
