/*
 * Checks the text that exceptions, named objects and printable objects give to their callers. A
 * table of throwing callables runs through one test that catches them by two base types and
 * compares what(). Named objects are sorted through pointers with a predicate that goes by bytes,
 * unlike a natural order that reads digit runs as numbers. A minimal printable type then shows
 * that streaming and concatenation go through its toString().
 */
#include "util/exceptions.h"
#include "util/hasname.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace {

struct Nc : util::Printable
{
    std::string toString() const override { return "NC"; }
};

struct ExceptionCase
{
    const char *name;
    // A callable and not a stored exception, so that the throw happens inside the test's try
    // blocks, once in each.
    std::function<void()> raise;
    const char *expected;
};

void PrintTo(const ExceptionCase &c, std::ostream *out) { *out << c.name; }

class ExceptionText : public testing::TestWithParam<ExceptionCase>
{};

TEST_P(ExceptionText, CarriesPrefixThroughEveryCatchType)
{
    const ExceptionCase &c = GetParam();
    try {
        c.raise();
        // Only this first block notices a callable that throws nothing; the second would pass
        // silently, so it relies on this one, whose FAIL() leaves the test.
        FAIL() << "nothing thrown";
    } catch (const util::BaseException &e) {
        EXPECT_STREQ(e.what(), c.expected);
    }
    try {
        c.raise();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExceptionText,
    testing::Values(ExceptionCase{"EmptyArgument", [] { throw util::IllegalArgumentException(""); },
                                  "IllegalArgumentException: "},
                    ExceptionCase{"Argument", [] { throw util::IllegalArgumentException("No part by name X"); },
                                  "IllegalArgumentException: No part by name X"},
                    ExceptionCase{"State", [] { throw util::IllegalStateException("x"); }, "IllegalStateException: x"},
                    ExceptionCase{"IO", [] { throw util::IOException("x"); }, "IOException: x"}),
    [](const testing::TestParamInfo<ExceptionCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST(HasName, ToStringIsACopyOfTheName)
{
    util::HasName named("GPIO");
    std::string text = named.toString();
    EXPECT_EQ(text, "GPIO");
    // Changing the returned text must not reach the name inside the object, which the next two
    // checks read again.
    text += "X";
    EXPECT_EQ(named.getName(), "GPIO");
    EXPECT_EQ(named.toString(), "GPIO");
}

TEST(HasName, NameOrderIsByUnsignedBytesShorterPrefixFirst)
{
    std::vector<util::HasName> objects{util::HasName("USART2"), util::HasName("USART10"), util::HasName("ACMP0"),
                                       util::HasName("USART1"), util::HasName("adc")};
    // The pointers refer to elements of objects, so that vector must not grow while they are in
    // use.
    std::vector<const util::HasName *> sorted;
    for (const auto &o : objects)
        sorted.push_back(&o);
    std::sort(sorted.begin(), sorted.end(), util::hasNameLessThan);
    std::vector<std::string> names;
    for (const auto *o : sorted)
        names.push_back(o->getName());
    // USART10 comes before USART2 because '1' is less than '2' at the sixth character, and adc
    // comes last because capitals have lower codes.
    EXPECT_EQ(names, (std::vector<std::string>{"ACMP0", "USART1", "USART10", "USART2", "adc"}));
}

TEST(HasName, NameOrderEdgeCases)
{
    // Unsigned, 0xe9 is 233 and follows 'z' at 122; as a signed char it would be -23 and come
    // first.
    const util::HasName a("USART1"), b("USART1"), high("\xe9"), low("z"), empty("");
    EXPECT_FALSE(util::hasNameLessThan(&a, &b));
    EXPECT_FALSE(util::hasNameLessThan(&b, &a));
    // Bytes above 127 sort after ASCII.
    EXPECT_TRUE(util::hasNameLessThan(&low, &high));
    EXPECT_FALSE(util::hasNameLessThan(&high, &low));
    EXPECT_TRUE(util::hasNameLessThan(&empty, &a));
    EXPECT_FALSE(util::hasNameLessThan(&empty, &empty));
}

TEST(Printable, StreamAndConcatenationUseTheTextForm)
{
    const Nc nc;
    std::ostringstream out;
    out << nc;
    EXPECT_EQ(out.str(), "NC");
    EXPECT_EQ(nc + std::string("x"), "NCx");
    EXPECT_EQ(std::string("x") + nc, "xNC");
    EXPECT_EQ(std::string("a") + nc + std::string("b"), "aNCb");
}

} // namespace
