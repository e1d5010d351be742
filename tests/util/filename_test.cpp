// File names as the platform gives them: the conversion, and Qt's own file operations once a program's
// start has made Qt convert names that way (process-wide, so this executable holds these tests alone).

#include "application.h"
#include "tests/support/qtprint.h"
#include "util/filename.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDecoder>
#include <QTextEncoder>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Makes a file by the bytes of its name, without Qt.
void makeFile(const QByteArray &bytes, const char *content)
{
    FILE *raw = std::fopen(bytes.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fputs(content, raw);
    std::fclose(raw);
}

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
    const QString name = util::fileNameFromBytes(GetParam().bytes);
    if (!GetParam().text.isNull()) {
        EXPECT_EQ(name, GetParam().text);
    }
    EXPECT_EQ(util::fileNameBytes(name), GetParam().bytes);
}

TEST_P(FileNames, QtConvertsThemTheSameWay)
{
    util::useFileNamesAsGiven();
    const QString name = util::fileNameFromBytes(GetParam().bytes);
    EXPECT_EQ(QFile::decodeName(GetParam().bytes), name);
    EXPECT_EQ(QFile::encodeName(name), GetParam().bytes);
    EXPECT_EQ(util::fileNameBytes(name), GetParam().bytes);
}

// A stream read or written in pieces (a text stream in the locale's encoding) gives what the
// whole gives, wherever the pieces are cut. (A sequence cut off by the very end of a stream waits
// for more: here a line end follows.)
TEST_P(FileNames, AStreamGivesTheSameInPiecesCutAnywhere)
{
    util::useFileNamesAsGiven();
    const QByteArray bytes = GetParam().bytes + '\n';
    const QString whole = util::fileNameFromBytes(bytes);
    for (int cut = 0; cut <= bytes.size(); ++cut) {
        const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
        QString text = decoder->toUnicode(bytes.left(cut));
        text += decoder->toUnicode(bytes.mid(cut));
        EXPECT_EQ(text, whole) << "cut at " << cut;
    }
    for (int cut = 0; cut <= whole.size(); ++cut) {
        const std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForLocale()->makeEncoder());
        QByteArray encoded = encoder->fromUnicode(whole.left(cut));
        encoded += encoder->fromUnicode(whole.mid(cut));
        EXPECT_EQ(encoded, bytes) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileNames,
    testing::Values(
        NameCase{"ascii", "app.bin", QStringLiteral("app.bin")},
        NameCase{"utf8", "caf\xc3\xa9.bin", QString::fromUtf8("caf\xc3\xa9.bin")},
        NameCase{"beyondTheBasicPlane", "\xf0\x9f\x98\x80.bin", QString::fromUtf8("\xf0\x9f\x98\x80.bin")},
        NameCase{"latin1Byte", "caf\xe9.bin", QStringLiteral("caf") + QChar(0xEFE9) + QStringLiteral(".bin")},
        NameCase{"cutSequence", "a\xc3", QStringLiteral("a") + QChar(0xEFC3)},
        NameCase{"overlong", "\xc0\xaf", QString(QChar(0xEFC0)) + QChar(0xEFAF)},
        NameCase{"encodedSurrogate", "\xed\xa0\x80x",
                 QString(QChar(0xEFED)) + QChar(0xEFA0) + QChar(0xEF80) + QLatin1Char('x')},
        NameCase{"beyondTheLastCodePoint", "\xf4\x90\x80\x80",
                 QString(QChar(0xEFF4)) + QChar(0xEF90) + QChar(0xEF80) + QChar(0xEF80)},
        NameCase{"validAndInvalidMixed", "\xc3\xa9\xff\xc3\xa9",
                 QString::fromUtf8("\xc3\xa9") + QChar(0xEFFF) + QString::fromUtf8("\xc3\xa9")},
        // Characters that stand for escaped bytes are escaped themselves.
        NameCase{"escapeCharacterItself", "\xee\xbf\xa9", QString(QChar(0xEFEE)) + QChar(0xEFBF) + QChar(0xEFA9)},
        NameCase{"privateUseBelowTheEscapes", "\xee\xbd\xbf", QString(QChar(0xEF7F))},
        NameCase{"leadByteBeforeAValidSequence", "\xe2\xc3\xa9x",
                 QString(QChar(0xEFE2)) + QChar(0xE9) + QLatin1Char('x')}),
    [](const testing::TestParamInfo<NameCase> &paramInfo) { return std::string(paramInfo.param.name); });

class NamedFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        util::useFileNamesAsGiven();
        ASSERT_TRUE(m_dir.isValid());
    }

    QTemporaryDir m_dir;
};

// What the programs do with a name that is not valid UTF-8: it is found, read, listed in a folder
// (as a file dialog lists it) and saved under the same bytes.
TEST_F(NamedFiles, ANameThatIsNotUtf8OpensListsAndSaves)
{
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/caf\xe9 \xff.zdc";
    makeFile(bytes, "old");

    const QString name = util::fileNameFromBytes(bytes);
    EXPECT_TRUE(QFileInfo(name).isFile());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    file.close();

    const QStringList listed = QDir(m_dir.path()).entryList(QDir::Files);
    EXPECT_EQ(listed, QStringList{QStringLiteral("caf") + QChar(0xEFE9) + QStringLiteral(" ") + QChar(0xEFFF) +
                                  QStringLiteral(".zdc")});
    EXPECT_EQ(QDir(m_dir.path()).filePath(listed.value(0)), name);

    QSaveFile save(name);
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    save.write("new");
    ASSERT_TRUE(save.commit());
    FILE *raw = std::fopen(bytes.constData(), "rb");
    ASSERT_NE(raw, nullptr);
    char content[8] = {};
    EXPECT_EQ(std::fread(content, 1, sizeof content, raw), 3u);
    std::fclose(raw);
    EXPECT_STREQ(content, "new");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), listed);
}

// The programs' Open dialogs: the name is listed, and the dialog hands back the name that opens the file.
TEST_F(NamedFiles, AFileDialogListsTheNameAndHandsItBack)
{
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/pl\xe4ne.zdc";
    makeFile(bytes, "project");
    const QString name = util::fileNameFromBytes(bytes);

    QFileDialog dialog(nullptr, QStringLiteral("Open"), m_dir.path(), QStringLiteral("*.zdc"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(m_dir.path());
    ASSERT_TRUE(zktest::processUntil([&] { return model->rowCount(folder) == 1; }, 10000));
    EXPECT_EQ(model->filePath(model->index(0, 0, folder)), name);

    dialog.selectFile(name);
    static_cast<QDialog &>(dialog).accept(); // as its Open button does
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.selectedFiles(), QStringList{name});
    QFile file(dialog.selectedFiles().constFirst());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("project"));
}

TEST_F(NamedFiles, EnvironmentValuesKeepTheirBytes)
{
    const QByteArray bytes = "/tmp/caf\xe9/state";
    qputenv("ZK_FILE_NAME_TEST", bytes);
    EXPECT_EQ(qEnvironmentVariable("ZK_FILE_NAME_TEST"), util::fileNameFromBytes(bytes));
    EXPECT_EQ(QFile::encodeName(qEnvironmentVariable("ZK_FILE_NAME_TEST")), bytes);
    qunsetenv("ZK_FILE_NAME_TEST");
}

} // namespace
