// Opening only regular files, also by a name that is not valid UTF-8.

#include "commander/userfile/userfile.h"
#include "util/filename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own fresh directory; QTemporaryDir deletes it with its contents when the
// fixture is destroyed.
class RegularFiles : public testing::Test
{
protected:
    // A fatal failure in SetUp() makes googletest skip the test body, so no test runs without a
    // directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
};

TEST_F(RegularFiles, ARegularFileOpensWithItsSize)
{
    QFile out(path("app.bin"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("12345");
    out.close();
    // QFile::link() makes a symbolic link here, so the second round shows that a link is judged by
    // the file it leads to.
    ASSERT_TRUE(QFile::link(path("app.bin"), path("link.bin")));
    for (const char *name : {"app.bin", "link.bin"}) {
        QFile file;
        ASSERT_TRUE(commander::openRegularFile(&file, path(name))) << name;
        EXPECT_EQ(file.size(), 5);
        EXPECT_EQ(file.readAll(), QByteArray("12345"));
        // readAll() left the position at the end. Going back to offset 1 and reading two bytes of
        // "12345" must give "23", so the opened file has to be seekable.
        ASSERT_TRUE(file.seek(1));
        EXPECT_EQ(file.read(2), QByteArray("23"));
    }
}

TEST_F(RegularFiles, ANameThatIsNotUtf8Opens)
{
    // The byte e9 followed by a dot is no valid UTF-8 sequence. The file is made with stdio from
    // the raw bytes, so that only the opening below depends on the conversion to a QString.
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/caf\xe9.bin";
    FILE *raw = std::fopen(bytes.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fputs("data", raw);
    std::fclose(raw);
    QFile file;
    const bool opened = commander::openRegularFile(&file, util::fileNameFromBytes(bytes));
    const QByteArray data = file.readAll();
    file.close();
    // The file is removed by its raw bytes before the checks, so it goes away whether or not the
    // opening worked.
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
