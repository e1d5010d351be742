// One demo from its binary: name, the files beside it and its readme.

#include "commander/pages/demo.h"

#include "studiofolder.h"

#include <gtest/gtest.h>

namespace {

// The readme's odd spacing is deliberate. The summary is the first line trimmed at both ends,
// while the description is trimmed only as a whole: the two spaces after "LEDs." stay, CRLF
// becomes LF and the final newlines go.
TEST(Demo, BinaryWithOutAndEbinIsOneDemoWithThreePaths)
{
    zktest::StudioFolder studio;
    ASSERT_TRUE(studio.isValid());
    const QString bin =
        studio.addDemo(QStringLiteral("UVK32_KPxxx_STK"), QStringLiteral("blink"),
                       {QStringLiteral("main.bin"), QStringLiteral("main.out"), QStringLiteral("main.ebin")},
                       QStringLiteral("  Blinks the LEDs.  \r\nPress PB0 to pause.\n\n"));
    const Demo demo(bin + QStringLiteral("/main.bin"));
    EXPECT_TRUE(demo.isValid());
    EXPECT_EQ(demo.name(), QStringLiteral("Main"));
    EXPECT_EQ(demo.binaryPath(), bin + QStringLiteral("/main.bin"));
    EXPECT_EQ(demo.outPath(), bin + QStringLiteral("/main.out"));
    EXPECT_EQ(demo.ebinPath(), bin + QStringLiteral("/main.ebin"));
    EXPECT_EQ(demo.summary(), QStringLiteral("Blinks the LEDs."));
    EXPECT_EQ(demo.description(), QStringLiteral("Blinks the LEDs.  \nPress PB0 to pause."));
}

// The null readme makes the demo invalid, yet its name still comes from the file name with a
// capital first letter. Files that do not exist beside the binary give empty paths.
TEST(Demo, WithoutReadmeItIsNotValid)
{
    zktest::StudioFolder studio;
    const QString bin =
        studio.addDemo(QStringLiteral("kit"), QStringLiteral("quiet"), {QStringLiteral("lcd.bin")}, QString());
    const Demo demo(bin + QStringLiteral("/lcd.bin"));
    EXPECT_FALSE(demo.isValid());
    EXPECT_EQ(demo.name(), QStringLiteral("Lcd"));
    EXPECT_TRUE(demo.outPath().isEmpty());
    EXPECT_TRUE(demo.ebinPath().isEmpty());
}

TEST(Demo, OnlyTheSuffixIsReplacedForTheFilesBeside)
{
    // A folder name holding ".bin" must not be turned into ".out".
    zktest::StudioFolder studio;
    // Replacing each ".bin" in the path would also turn this folder into "app.out.d", where no
    // file exists. The readme argument is left to the helper's default, which is enough for a
    // valid demo.
    const QString bin = studio.addDemo(QStringLiteral("kit"), QStringLiteral("app.bin.d"),
                                       {QStringLiteral("app.bin"), QStringLiteral("app.out")});
    const Demo demo(bin + QStringLiteral("/app.bin"));
    EXPECT_EQ(demo.outPath(), bin + QStringLiteral("/app.out"));
    EXPECT_TRUE(demo.isValid());
}

} // namespace
