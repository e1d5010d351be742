/*
 * Checks the C statement that a CAssignment prints for a bit field. Two flags choose its form:
 * whether the field is a single bit, and whether the value already stands at its place in the
 * register. A single bit is set with |=, a wider field is first cleared with its mask, and a value
 * not yet in place is shifted. The register's path comes from its name and, if it has one, its
 * parent block.
 */
#include "raduvore/ccode/cassignment.h"
#include "raduvore/ccode/cbitfieldliteral.h"
#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/cregister.h"
#include "raduvore/ccode/cstruct.h"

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

// A null block leaves the register without a parent, so its name alone is the path, as in
// "CMU->HFPERCLKEN0".
CRegister *registerIn(const char *block, const char *name)
{
    auto *r = new CRegister(name);
    if (block)
        r->setParent(new CStruct(block));
    return r;
}

} // namespace

TEST(Assignment, ThreeFormsOfTheExample)
{
    auto *clock =
        new CBitFieldLiteral("CMU_HFPERCLKEN0_GPIO", registerIn(nullptr, "CMU->HFPERCLKEN0"),
                             CValue("_CMU_HFPERCLKEN0_GPIO_SHIFT"), CValue("_CMU_HFPERCLKEN0_GPIO_MASK"), true);
    // Shift and value are numbers here, so the statement shows "(1 << 5)". The mask of 32 does not
    // appear, because a single bit is not cleared first.
    auto *dout = new CBitFieldLiteral("dout", registerIn("GPIO", "P[2].DOUT"), CValue(5), CValue(1 << 5), true);
    auto *mode = new CBitFieldLiteral("foo", registerIn("GPIO", "P[2].MODEL"), CValue("_GPIO_P_MODEL_MODE5_SHIFT"),
                                      CValue("_GPIO_P_MODEL_MODE5_MASK"), false);

    auto *root = new CCodeContainer;
    root->add(new CAssignment(clock, CValue("CMU_HFPERCLKEN0_GPIO"), true, ""));
    root->add(new CAssignment(dout, CValue(1), false, ""));
    // The field is wider than one bit, so its old content must be masked out before the new mode
    // is put in; |= alone would mix the two.
    root->add(new CAssignment(mode, CValue("GPIO_P_MODEL_MODE5_PUSHPULL"), true, ""));
    GC_gcollect();

    EXPECT_EQ(printed(root, 1),
              "  CMU->HFPERCLKEN0 |= CMU_HFPERCLKEN0_GPIO;\n"
              "  GPIO->P[2].DOUT |= (1 << 5);\n"
              "  GPIO->P[2].MODEL = (GPIO->P[2].MODEL & ~_GPIO_P_MODEL_MODE5_MASK) | GPIO_P_MODEL_MODE5_PUSHPULL;\n");
}

// This is the fourth combination: the field is cleared and the value is shifted as well.
TEST(Assignment, WiderFieldWithPlainValueClearsAndShifts)
{
    auto *field = new CBitFieldLiteral("f", registerIn("USART1", "ROUTE"), CValue("S"), CValue("M"), false);
    EXPECT_EQ(printed(new CAssignment(field, CValue("X"), false, ""), 0),
              "USART1->ROUTE = (USART1->ROUTE & ~M) | (X << S);\n");
}

// At level 2 both the comment and the statement are indented by four spaces.
TEST(Assignment, CommentStandsAboveAtTheSameIndentation)
{
    auto *field = new CBitFieldLiteral("f", registerIn(nullptr, "R"), CValue("S"), CValue("M"), true);
    auto *a = new CAssignment(field, CValue("X"), true, "Set X");
    EXPECT_EQ(printed(a, 2), "    /* Set X */\n    R |= X;\n");
    EXPECT_EQ(printed(a, 0), "/* Set X */\nR |= X;\n");
}

// The value's text is pasted in unchecked, so an empty one leaves a gap before the shift and
// raises no error.
TEST(Assignment, EmptyValueTextPrintsAsEmpty)
{
    auto *field = new CBitFieldLiteral("f", registerIn(nullptr, "R"), CValue("S"), CValue("M"), true);
    EXPECT_EQ(printed(new CAssignment(field, CValue(std::string()), false, ""), 0), "R |= ( << S);\n");
}
