/*
 * Checks how registers, bit fields and values are turned into C text. A CRegister joins its name
 * to the path of its parent CStruct, and CAccessPath picks the separator from the pointer depth.
 * Bit fields hold their shift and mask as CValues, which carry a text and, if made from a number,
 * that number too. The model objects are made with new and never deleted, because the garbage
 * collector owns them; the last test checks that it keeps those still in use.
 */
#include "raduvore/ccode/caccesspath.h"
#include "raduvore/ccode/cbitfieldliteral.h"
#include "raduvore/ccode/cregister.h"
#include "raduvore/ccode/cstruct.h"
#include "raduvore/ccode/cvalue.h"
#include "util/exceptions.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <climits>

using namespace chip_config;

namespace {

// INT_MIN is included because it has no positive counterpart in an int, so a conversion that
// negates the number first would overflow.
TEST(CValue, FromNumberHasDecimalNameAndValue)
{
    EXPECT_EQ(CValue(0).getName(), "0");
    const CValue negative(-5);
    EXPECT_EQ(negative.getName(), "-5");
    EXPECT_TRUE(negative.hasNumericValue());
    EXPECT_EQ(negative.getNumericValue(), -5);
    EXPECT_EQ(CValue(INT_MIN).getName(), "-2147483648");
    EXPECT_EQ(CValue(123456).toString(), "123456");
}

// The constructor decides, not the content: the text "5" is kept as a name and is not parsed, so
// asking for its number throws.
TEST(CValue, FromTextHasNoNumericValueEvenWhenItIsANumber)
{
    const CValue five(std::string("5"));
    EXPECT_EQ(five.getName(), "5");
    EXPECT_FALSE(five.hasNumericValue());
    try {
        five.getNumericValue();
        FAIL();
    } catch (const util::IllegalStateException &e) {
        EXPECT_STREQ(e.what(), "IllegalStateException: The CValue 5 does not have a numeric value");
    }
}

// Depth 0 is an object and takes ".", depth 1 is a pointer and takes "->". Depth 2 has no
// separator and throws.
TEST(CAccessPath, MemberPrefixByDepth)
{
    EXPECT_EQ(CAccessPath("CMU->HFPERCLKEN0", 0).memberPrefix(), "CMU->HFPERCLKEN0.");
    EXPECT_EQ(CAccessPath("GPIO", 1).memberPrefix(), "GPIO->");
    try {
        CAccessPath("x", 2).memberPrefix();
        FAIL();
    } catch (const util::IllegalStateException &e) {
        EXPECT_STREQ(e.what(), "IllegalStateException: Not implemented support for pointerDepth > 1 yet");
    }
}

// The depth 1 path supplies the "->", but the result has depth 0, so a member below it would be
// joined with ".".
TEST(CAccessPath, MemberIsAnObjectPath)
{
    const util::HasName route("ROUTE");
    const CAccessPath *member = CAccessPath("USART1", 1).member(&route);
    EXPECT_EQ(member->getText(), "USART1->ROUTE");
    EXPECT_EQ(member->getPointerDepth(), 0);
}

// The name is taken verbatim, so it may contain "->" itself. With no parent the path has depth 0
// whatever the name looks like.
TEST(CRegister, PathWithoutBlockIsTheName)
{
    auto *cRegister = new CRegister("CMU->HFPERCLKEN0");
    const CAccessPath *path = cRegister->getPath();
    EXPECT_EQ(path->getText(), "CMU->HFPERCLKEN0");
    EXPECT_EQ(path->getPointerDepth(), 0);
    EXPECT_EQ(path->memberPrefix(), "CMU->HFPERCLKEN0.");
    EXPECT_EQ(cRegister->getPathText(), "CMU->HFPERCLKEN0");
}

TEST(CRegister, PathThroughBlock)
{
    auto *block = new CStruct("GPIO");
    EXPECT_EQ(block->getPath()->getText(), "GPIO");
    EXPECT_EQ(block->getPath()->getPointerDepth(), 1);
    auto *cRegister = new CRegister("P[2].MODEL");
    cRegister->setParent(block);
    EXPECT_EQ(cRegister->getParent(), block);
    const CAccessPath *path = cRegister->getPath();
    EXPECT_EQ(path->getText(), "GPIO->P[2].MODEL");
    EXPECT_EQ(path->getPointerDepth(), 0);
    EXPECT_EQ(cRegister->getPathText(), "GPIO->P[2].MODEL");
    // Clearing the parent changes the next path, which shows that the path is worked out from the
    // current parent on each call and not stored.
    cRegister->setParent(nullptr);
    EXPECT_EQ(cRegister->getPath()->getText(), "P[2].MODEL");
}

// Two calls give equal text at different addresses, so paths must be compared by their text and
// not by pointer.
TEST(CRegister, EachPathIsANewObject)
{
    auto *cRegister = new CRegister("ROUTE");
    const CAccessPath *a = cRegister->getPath();
    const CAccessPath *b = cRegister->getPath();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getText(), b->getText());
}

TEST(CRegister, ListsKeepInsertionOrder)
{
    auto *block = new CStruct("USART1");
    auto *a = new CRegister("ROUTE");
    auto *b = new CRegister("CTRL");
    block->addRegister(a);
    block->addRegister(b);
    EXPECT_EQ(block->getRegisters(), (util::GcList<CRegister>{a, b}));
    // The constructor sets the field's register but does not add the field to the register's list.
    // Both steps are needed, and the one-element list below would hold two entries if the
    // constructor added it as well.
    auto *field = new CBitFieldLiteral("EN", a, CValue(0), CValue(1), true);
    a->addBitField(field);
    EXPECT_EQ(a->getBitFields(), (util::GcList<CBitField>{field}));
    EXPECT_EQ(field->getRegister(), a);
}

TEST(CBitFieldLiteral, ReturnsCopiesOfShiftAndMask)
{
    auto *cRegister = new CRegister("CMU->HFPERCLKEN0");
    auto *field =
        new CBitFieldLiteral("CMU_HFPERCLKEN0_USART1", cRegister, CValue(std::string("_CMU_HFPERCLKEN0_USART1_SHIFT")),
                             CValue(std::string("_CMU_HFPERCLKEN0_USART1_MASK")), true);
    CBitField *base = field;
    EXPECT_EQ(base->toString(), "CMU_HFPERCLKEN0_USART1");
    EXPECT_TRUE(base->isSingleBit());
    CValue shift = base->getShift();
    EXPECT_EQ(shift.getName(), "_CMU_HFPERCLKEN0_USART1_SHIFT");
    // Assigning to the returned value must leave the field untouched, so the getter has to hand
    // out a copy.
    shift = CValue(3);
    EXPECT_EQ(base->getShift().getName(), "_CMU_HFPERCLKEN0_USART1_SHIFT");
    EXPECT_FALSE(base->getShift().hasNumericValue());
    EXPECT_EQ(base->getMask().getName(), "_CMU_HFPERCLKEN0_USART1_MASK");

    // Shift and mask may differ in kind: here the shift is the number 8 and the mask is a text.
    // 0xF00 covers four bits, 8 to 11, hence the false for single bit.
    const CBitFieldLiteral numeric("MODE2", cRegister, CValue(8), CValue(std::string("0xF00")), false);
    EXPECT_FALSE(numeric.isSingleBit());
    EXPECT_EQ(numeric.getShift().getNumericValue(), 8);
}

TEST(RegisterModel, CollectedObjectsSurviveCollections)
{
    auto *block = new CStruct("GPIO");
    util::GcList<CRegister> registers;
    for (int port = 0; port < 6; ++port) {
        auto *cRegister = new CRegister("P[" + std::to_string(port) + "].MODEL");
        cRegister->setParent(block);
        cRegister->addBitField(new CBitFieldLiteral("MODE" + std::to_string(port), cRegister, CValue(port * 4),
                                                    CValue(std::string("_MASK")), false));
        registers.push_back(cRegister);
        // Collecting after each step would free a register that the collector cannot see from the
        // list's own storage.
        GC_gcollect();
    }
    // These throwaway objects are likely to reuse memory that was freed by mistake, so that a lost
    // register shows up as wrong text below.
    for (int i = 0; i < 10000; ++i)
        new CRegister(std::string(40, 'x'));
    GC_gcollect();
    for (int port = 0; port < 6; ++port) {
        // Each register must still reach its block and its field; port 5, for instance, gives
        // "GPIO->P[5].MODEL" and a shift of 20.
        EXPECT_EQ(registers[size_t(port)]->getPathText(), "GPIO->P[" + std::to_string(port) + "].MODEL");
        EXPECT_EQ(registers[size_t(port)]->getBitFields().front()->getShift().getNumericValue(), port * 4);
    }
}

} // namespace
