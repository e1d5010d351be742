// The converter behind zk_svg_to_png: size, aspect ratio, transparent background, and a drawing
// that does not parse stops it with the file's name.

#include "programrun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The build passes the converter's path as a string literal in this macro.
const QString converter = QStringLiteral(SVGTOPNG);

// A red square in the middle of a 200 x 100 drawing; the rest is empty.
const char drawing[] = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
  <rect x="75" y="25" width="50" height="50" fill="#ff0000"/>
</svg>
)";

// GoogleTest makes a new fixture object for each case, so the cases do not see each other's files.
class SvgToPng : public testing::Test
{
protected:
    // A fatal failure here keeps the case's body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Writes an input file and returns its path. A failed write is recorded without stopping the
    // case, because a fatal assertion cannot be used in a function that returns a value.
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // A height of "0" asks the converter to work it out from the width.
    zktest::ProgramRun convert(const QString &width, const QString &height, const QString &input, const QString &output)
    {
        return zktest::runProgram(converter, {width, height, input, output});
    }

    QTemporaryDir m_folder;
};

TEST_F(SvgToPng, WidthAloneKeepsTheAspectRatio)
{
    const QString picture = m_folder.filePath(QStringLiteral("out.png"));
    const zktest::ProgramRun run = convert(QStringLiteral("80"), QStringLiteral("0"), write("d.svg", drawing), picture);
    ASSERT_EQ(run.exitCode, 0) << run;
    const QImage image(picture);
    // The drawing is 200 x 100, so a width of 80 scales it by 0.4 and gives a height of 40. The
    // square then covers 30 to 50 across and 10 to 30 down: (40, 20) is its middle, and (2, 2)
    // lies in the empty part.
    ASSERT_EQ(image.size(), QSize(80, 40));
    EXPECT_EQ(image.pixelColor(40, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << "background is transparent";
}

TEST_F(SvgToPng, GivenHeightIsUsed)
{
    const QString picture = m_folder.filePath(QStringLiteral("out.png"));
    const zktest::ProgramRun run =
        convert(QStringLiteral("64"), QStringLiteral("64"), write("d.svg", drawing), picture);
    ASSERT_EQ(run.exitCode, 0) << run;
    // Both sizes are taken as given, although 64 x 64 does not have the drawing's 2 to 1 shape.
    EXPECT_EQ(QImage(picture).size(), QSize(64, 64));
}

TEST_F(SvgToPng, FileThatIsNoDrawingFailsNamingIt)
{
    // Text that is no XML, a drawing cut off inside a tag, and an empty file.
    for (const QByteArray &bytes : {QByteArray("just some text\n"), QByteArray("<svg><rect"), QByteArray()}) {
        SCOPED_TRACE(bytes.constData());
        const QString input = write("broken.svg", bytes);
        const QString picture = m_folder.filePath(QStringLiteral("broken.png"));
        const zktest::ProgramRun run = convert(QStringLiteral("64"), QStringLiteral("0"), input, picture);
        ASSERT_TRUE(run.finished) << run;
        // The converter has to refuse the input with an exit code of its own; dying by a signal
        // would be non-zero in `exitCode` too.
        EXPECT_FALSE(run.crashed) << run;
        EXPECT_NE(run.exitCode, 0) << run;
        EXPECT_TRUE(run.err.contains(input.toUtf8())) << run;
        // A refused drawing must not leave a picture behind that a later build step could take for
        // a good one.
        EXPECT_FALSE(QFile::exists(picture));
    }
}

TEST_F(SvgToPng, MissingFileAndBadSizeFail)
{
    const QString picture = m_folder.filePath(QStringLiteral("out.png"));
    const QString missing = m_folder.filePath(QStringLiteral("missing.svg"));
    const zktest::ProgramRun run = convert(QStringLiteral("64"), QStringLiteral("0"), missing, picture);
    EXPECT_NE(run.exitCode, 0) << run;
    EXPECT_TRUE(run.err.contains(missing.toUtf8())) << run;
    // Zero, negative and not a number. The drawing is valid here, so the width alone can be the
    // reason for the failure.
    for (const char *width : {"0", "-3", "wide"})
        EXPECT_NE(convert(QString::fromLatin1(width), QStringLiteral("0"), write("d.svg", drawing), picture).exitCode,
                  0)
            << width;
}

} // namespace
