// Natural order: one table of pairs through every overload and the sort predicate.

#include "util/alphanum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct OrderCase
{
    // It also becomes part of the test's name through the generator at the end of the table, so it
    // has to be unique and hold only letters, digits and underscores.
    const char *name;
    std::string left;
    std::string right;
    int sign; // -1: left first, 0: equal, +1: right first
};

void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

// Rows fix only the sign of a comparison, so its size is dropped: 64 gives 1 - 0 = 1, -64 gives 0
// - 1 = -1.
int signOf(int value) { return (value > 0) - (value < 0); }

class NaturalOrder : public testing::TestWithParam<OrderCase>
{};

TEST_P(NaturalOrder, EveryOverloadAgrees)
{
    const OrderCase &c = GetParam();
    const char *l = c.left.c_str();
    const char *r = c.right.c_str();
    // Writable copies, because c_str() gives a const char * and would not select the char *
    // overloads. The ranges leave out the terminator, so it has to be added before the buffers are
    // passed on.
    std::vector<char> lBuffer(c.left.begin(), c.left.end());
    std::vector<char> rBuffer(c.right.begin(), c.right.end());
    lBuffer.push_back('\0');
    rBuffer.push_back('\0');
    char *lw = lBuffer.data();
    char *rw = rBuffer.data();

    EXPECT_EQ(signOf(util::alphanumCompare(l, r)), c.sign) << "const char *, const char *";
    EXPECT_EQ(signOf(util::alphanumCompare(lw, rw)), c.sign) << "char *, char *";
    EXPECT_EQ(signOf(util::alphanumCompare(l, rw)), c.sign) << "const char *, char *";
    EXPECT_EQ(signOf(util::alphanumCompare(lw, r)), c.sign) << "char *, const char *";
    EXPECT_EQ(signOf(util::alphanumCompare(c.left, r)), c.sign) << "string, const char *";
    EXPECT_EQ(signOf(util::alphanumCompare(c.left, rw)), c.sign) << "string, char *";
    EXPECT_EQ(signOf(util::alphanumCompare(l, c.right)), c.sign) << "const char *, string";
    EXPECT_EQ(signOf(util::alphanumCompare(lw, c.right)), c.sign) << "char *, string";
    EXPECT_EQ(signOf(util::alphanumCompare(c.left, c.right)), c.sign) << "string, string";

    // The order is antisymmetric, and the predicate follows it.
    EXPECT_EQ(signOf(util::alphanumCompare(r, l)), -c.sign) << "swapped";
    // For a row with sign 0 both calls have to return false, as std::sort requires of its
    // predicate for equivalent elements.
    EXPECT_EQ(util::alphanumLess(c.left, c.right), c.sign < 0);
    EXPECT_EQ(util::alphanumLess(c.right, c.left), c.sign > 0);
}

// 4294967297 is 2^32 + 1 and wraps to 1, so it equals a1. The row with 3000000000 rules out a
// 32-bit subtraction: 0 - 3000000000 wraps to 1294967296, whose sign would reverse the order. As a
// signed char 0xe9 is -23, less than 'z' at 122.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NaturalOrder,
    testing::Values(OrderCase{"leading_zeros_do_not_count", "a7", "a007", 0},
                    OrderCase{"prefix_before_digit", "a", "a1", -1}, OrderCase{"digit_before_letter", "a1", "ab", -1},
                    OrderCase{"prefix_before_letter", "a", "ab", -1}, OrderCase{"two_empty_texts", "", "", 0},
                    OrderCase{"empty_before_text", "", "a", -1}, OrderCase{"runs_compare_by_value", "x64", "x128", -1},
                    OrderCase{"text_after_equal_runs", "x64b", "x064a", +1},
                    OrderCase{"run_wraps_modulo_2_32", "a4294967297", "a1", 0},
                    OrderCase{"characters_are_signed", "a\xe9", "az", -1},
                    OrderCase{"values_2_31_apart", "a0", "a3000000000", -1}, OrderCase{"letters_by_code", "B", "a", -1},
                    OrderCase{"part_numbers", "UVK32KP200F16", "UVK32KP200F128", -1}),
    [](const testing::TestParamInfo<OrderCase> &paramInfo) { return paramInfo.param.name; });

TEST(NaturalSort, ValuesFarApartSortInOrder)
{
    std::vector<std::string> values{"3000000000", "0", "1500000000"};
    // next_permutation reaches the remaining orders only from the smallest one, so the loop covers
    // all 6 only after this sort. A wrapped difference would make the result depend on the
    // starting order, because 3000000000 - 0 is negative in 32 bits and closes a cycle.
    std::sort(values.begin(), values.end());
    do {
        std::vector<std::string> sorted = values;
        std::sort(sorted.begin(), sorted.end(), util::alphanumLess);
        EXPECT_EQ(sorted, (std::vector<std::string>{"0", "1500000000", "3000000000"}));
    } while (std::next_permutation(values.begin(), values.end()));
}

TEST(NaturalSort, PartLabelsSortByTheirNumbers)
{
    std::vector<std::string> labels{"UVK32KP222F64 (QFN32)", "UVK32KP200F16 (QFN32)", "UVK32KP1024F128 (BGA112)",
                                    "UVK32KP222F8 (QFN32)"};
    // By characters 1024 would come first and F64 before F8; by value 200 < 222 < 1024 and 8 < 64.
    std::sort(labels.begin(), labels.end(), util::alphanumLess);
    EXPECT_EQ(labels, (std::vector<std::string>{"UVK32KP200F16 (QFN32)", "UVK32KP222F8 (QFN32)",
                                                "UVK32KP222F64 (QFN32)", "UVK32KP1024F128 (BGA112)"}));
}

} // namespace
