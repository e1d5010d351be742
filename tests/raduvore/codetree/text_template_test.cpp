/*
 * Checks the replacement of $KEY$ placeholders: add registers a value under a key, and apply
 * returns the text with the placeholders of the registered keys replaced. The tests fix how the
 * order of registration matters, which value types are accepted and which text stays as it is.
 */
#include "raduvore/codegen/texttemplate.h"

#include <gtest/gtest.h>

using chip_config::TextTemplate;

TEST(TextTemplate, ReplacesEveryOccurrence)
{
    TextTemplate t;
    t.add("A", "x");
    EXPECT_EQ(t.apply("$A$ and $A$"), "x and x");
}

TEST(TextTemplate, UnknownAndLowerCasePlaceholdersStay)
{
    TextTemplate t;
    t.add("UVK32PART", std::string("UVK32KP890F128"));
    EXPECT_EQ(t.apply("$B$ $uvk32part$ $UVK32PART$"), "$B$ $uvk32part$ UVK32KP890F128");
}

TEST(TextTemplate, FirstValueOfARepeatedKeyWins)
{
    TextTemplate t;
    t.add("A", "x");
    t.add("A", "y");
    EXPECT_EQ(t.apply("$A$"), "x");
}

TEST(TextTemplate, ValuesAreSearchedOnlyForLaterKeys)
{
    TextTemplate later;
    later.add("A", "$B$");
    later.add("B", "z");
    EXPECT_EQ(later.apply("$A$"), "z");

    TextTemplate earlier;
    // B is searched before A brings in the text $B$, so that text stays.
    earlier.add("B", "z");
    earlier.add("A", "$B$");
    EXPECT_EQ(earlier.apply("$A$"), "$B$");
}

TEST(TextTemplate, ValueForms)
{
    TextTemplate t;
    t.add("N", -5);
    t.add("Q", QString::fromLatin1("q"));
    t.add("S", std::string("s"));
    t.add("C", "c");
    EXPECT_EQ(t.apply("$N$ $Q$ $S$ $C$"), "-5 q s c");
}

TEST(TextTemplate, BytesAboveAsciiPassUnchanged)
{
    TextTemplate t;
    t.add("U", "\xb5s");
    EXPECT_EQ(t.apply("1 $U$ \xe9"), "1 \xb5s \xe9");
}
