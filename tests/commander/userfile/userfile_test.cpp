// File names as the platform gives them, and opening only regular files.

#include "commander/userfile/userfile.h"
#include "tests/support/qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NameCase
{
    const char *name;
    QByteArray bytes;
    QString text; // null: only the round trip is checked
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class FileNames : public testing::TestWithParam<NameCase>
{};

TEST_P(FileNames, GiveBackTheBytesTheyCameFrom)
{
    const QString name = commander::fileNameFromBytes(GetParam().bytes);
    if (!GetParam().text.isNull()) {
        EXPECT_EQ(name, GetParam().text);
    }
    EXPECT_EQ(commander::fileNameBytes(name), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, FileNames,
                         testing::Values(NameCase{"ascii", "app.bin", QStringLiteral("app.bin")},
                                         NameCase{"utf8", "caf\xc3\xa9.bin", QString::fromUtf8("caf\xc3\xa9.bin")},
                                         NameCase{"beyondTheBasicPlane", "\xf0\x9f\x98\x80.bin",
                                                  QString::fromUtf8("\xf0\x9f\x98\x80.bin")},
                                         NameCase{"latin1Byte", "caf\xe9.bin",
                                                  QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".bin")},
                                         NameCase{"cutSequence", "a\xc3", QStringLiteral("a") + QChar(0xDCC3)},
                                         NameCase{"overlong", "\xc0\xaf", QString(QChar(0xDCC0)) + QChar(0xDCAF)},
                                         NameCase{"encodedSurrogate", "\xed\xa0\x80x", QString()},
                                         NameCase{"validAndInvalidMixed", "\xc3\xa9\xff\xc3\xa9", QString()}),
                         [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

class RegularFiles : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

TEST_F(RegularFiles, ARegularFileOpensWithItsSize)
{
    QFile out(path("app.bin"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("12345");
    out.close();
    ASSERT_TRUE(QFile::link(path("app.bin"), path("link.bin")));
    for (const char *name : {"app.bin", "link.bin"}) {
        QFile file;
        ASSERT_TRUE(commander::openRegularFile(&file, path(name))) << name;
        EXPECT_EQ(file.size(), 5);
        EXPECT_EQ(file.readAll(), QByteArray("12345"));
        ASSERT_TRUE(file.seek(1));
        EXPECT_EQ(file.read(2), QByteArray("23"));
    }
}

TEST_F(RegularFiles, ANameThatIsNotUtf8Opens)
{
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/caf\xe9.bin";
    FILE *raw = std::fopen(bytes.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fputs("data", raw);
    std::fclose(raw);
    QFile file;
    const bool opened = commander::openRegularFile(&file, commander::fileNameFromBytes(bytes));
    const QByteArray data = file.readAll();
    file.close();
    std::remove(bytes.constData());
    EXPECT_TRUE(opened);
    EXPECT_EQ(data, QByteArray("data"));
}

TEST_F(RegularFiles, EverythingElseIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    for (const QString &name : {path("pipe"), path("folder"), path("missing"), QStringLiteral("/dev/null"), QString(),
                                QStringLiteral(":/no/such/resource")}) {
        QFile file;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(commander::openRegularFile(&file, name)) << name.toStdString();
        EXPECT_FALSE(file.isOpen());
        // A FIFO without a writer would block a plain open for ever.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

} // namespace
