/*
 * Checks the text a scale draw writes for a value, given a unit and a number of decimals: a table
 * of cases calls label() directly, and one test goes through tickLabel(), where labels already
 * made are kept.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <ostream>
#include <qwt_text.h>

#include "zovovover/widgets/siscaledraw.h"

namespace {

struct LabelCase
{
    double value;
    const char *unit;
    int precision;
    const char *text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LabelCase.
void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.value << " " << c.unit << " (" << c.precision << ")"; }

class SIScaleDrawLabel : public ::testing::TestWithParam<LabelCase>
{};

TEST_P(SIScaleDrawLabel, WritesTheSIText)
{
    const LabelCase &c = GetParam();
    SIScaleDraw draw(QString::fromLatin1(c.unit), c.precision);
    EXPECT_EQ(draw.label(c.value).text(), QString::fromUtf8(c.text));
}

// 3600 s is written in hours while 3599.9 s stays in seconds with a thousands separator; 7776000 /
// 86400 gives 90 days and 157680000 / 31536000 gives 5 years of 365 days.
INSTANTIATE_TEST_SUITE_P(Labels, SIScaleDrawLabel,
                         ::testing::Values(LabelCase{0.0, "s", 2, "0.00s"}, LabelCase{7776000.0, "s", 2, "90.00 days"},
                                           LabelCase{157680000.0, "s", 2, "5.00 years"},
                                           LabelCase{3600.0, "s", 2, "1.00 hours"}, LabelCase{0.5, "s", 1, "500.0ms"},
                                           LabelCase{1e-8, "A", 1, "10.0nA"}, LabelCase{0.0015, "A", 1, "1.5mA"},
                                           LabelCase{0.001, "A", 1, "1.0mA"}, LabelCase{3599.9, "s", 2, "3,599.90s"}));

// Reads the labels through the cache that drawing uses.
class CachedLabels : public SIScaleDraw
{
public:
    using SIScaleDraw::SIScaleDraw;
    using SIScaleDraw::tickLabel;
};

TEST(SIScaleDraw, NewPrecisionRewritesCachedLabels)
{
    CachedLabels draw(QStringLiteral("A"), 1);
    // The scale draw keeps the labels it has made; a new precision must not show old ones.
    EXPECT_EQ(draw.tickLabel(QFont(), 0.0015).text(), QStringLiteral("1.5mA"));
    draw.setPrecision(3);
    EXPECT_EQ(draw.tickLabel(QFont(), 0.0015).text(), QStringLiteral("1.500mA"));
}

} // namespace
