// The Chinese translation: complete against the sources, placeholders kept, and loaded by the window for
// the locale of the environment. The window is made once per process, so each locale runs as a child.

#include "application.h"
#include "commander/app/mainwidget.h"
#include "commander/app/mainwindow.h"
#include "commander/app/translations.h"
#include "programrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Compares the committed Chinese .ts file with a fresh lupdate extraction, and checks the texts of
// the main window under several locales. Both .ts files go through readTs() into maps with the
// same kind of key, so missing and outdated entries show up by looking up each map in the other.
// For the locales, WindowLocale starts the disabled WindowTexts test in a child process and passes
// the expected language in ZK_EXPECT. The child makes the window, collects its texts and does the
// comparing; the parent looks at its exit code and standard error.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

struct Message
{
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// (context, source) -> translation of a .ts file.
QMap<QPair<QString, QString>, Message> readTs(const QString &path)
{
    QMap<QPair<QString, QString>, Message> messages;
    QFile file(path);
    // An EXPECT, because ASSERT macros need a function returning void. After a failure the
    // function goes on and still returns its map.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A .ts file puts a context's name before its messages and a message's source before its
        // translation, so both variables are filled when a translation arrives.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            Message message;
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // readElementText() raises a parse error on a child element, so a plural entry with
            // numerusform children would end the loop and fail the check after it.
            message.translation = xml.readElementText();
            // A later message with the same context and source replaces the earlier one, so texts
            // that differ in their disambiguation comment alone share one entry.
            messages.insert({context, source}, message);
        }
    }
    // atEnd() also turns true on a parse error; this check tells a broken file from one read to
    // its end.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// Returns the placeholders sorted and with repeats: "%2 of %1" and "%1 of %2" both give %1, %2, so
// a translation may reorder them but not drop or double one.
QStringList placeholders(const QString &text)
{
    QStringList found;
    auto matches = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (matches.hasNext())
        found << matches.next().captured();
    found.sort();
    return found;
}

TEST(Translation, CoversEverySourceTextAndKeepsItsPlaceholders)
{
    QTemporaryDir scratch;
    // The file does not exist yet, so lupdate starts from nothing and the result holds no entries
    // from earlier extractions.
    const QString extracted = scratch.filePath(QStringLiteral("extracted.ts"));
    zktest::RunOptions options;
    // The folders "commander" and "common" below are relative to the source tree.
    options.workingDirectory = QStringLiteral(ZK_SOURCE_DIR);
    const zktest::ProgramRun run =
        zktest::runProgram(QStringLiteral(ZK_LUPDATE),
                           {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                            QStringLiteral("commander"), QStringLiteral("common"), QStringLiteral("-extensions"),
                            QStringLiteral("cpp,h"), QStringLiteral("-ts"), extracted},
                           options);
    ASSERT_EQ(run.exitCode, 0) << run;
    const auto sources = readTs(extracted);
    const auto committed = readTs(QStringLiteral(ZK_SOURCE_DIR "/commander/resources/zKCommander_zh_CN.ts"));
    // An extraction that found next to nothing would let the first loop pass without checking
    // anything.
    ASSERT_GT(sources.size(), 100);

    for (auto it = sources.begin(); it != sources.end(); ++it)
        EXPECT_TRUE(committed.contains(it.key()))
            << "not translated: " << it.key().first.toStdString() << ": " << it.key().second.toStdString();
    for (auto it = committed.begin(); it != committed.end(); ++it) {
        const std::string where = it.key().first.toStdString() + ": " + it.key().second.toStdString();
        EXPECT_TRUE(sources.contains(it.key())) << "no longer in the sources: " << where;
        // A finished entry has no type attribute; a type such as "unfinished" or "vanished" fails
        // here.
        EXPECT_TRUE(it->type.isEmpty()) << it->type.toStdString() << ": " << where;
        EXPECT_FALSE(it->translation.isEmpty()) << where;
        EXPECT_EQ(placeholders(it->translation), placeholders(it.key().second)) << where;
        EXPECT_EQ(it->translation.count(QLatin1Char('\n')), it.key().second.count(QLatin1Char('\n'))) << where;
    }

    // Texts that stay as they are in every language never go through translation.
    for (const char *kept : {"quillon Zirodiriz", "SWO Console", "BRD%1%2 rev. %3%4", "%1v%2p%3b%4", "%1v%2p%3"})
        for (auto it = sources.begin(); it != sources.end(); ++it)
            EXPECT_NE(it.key().second, QLatin1String(kept)) << it.key().first.toStdString();
}

// What the window shows in the locale of the child's environment: menus, tool bar, page list and the
// buttons of a message box.
struct Shown
{
    QStringList texts;
    QString okButton;
};

Shown windowTexts()
{
    // The translators go in before the window is made, so that its texts are already looked up in
    // the right language.
    commander::installTranslators(qApp);
    MainWindow *window = MainWindow::instance();
    Shown shown;
    for (QAction *menu : window->menuBar()->actions())
        shown.texts << menu->text();
    shown.texts << window->connectButton()->text();
    for (int row = 0; row < window->pageFrame()->pageList()->count(); ++row)
        shown.texts << window->pageFrame()->pageList()->item(row)->text();
    // Queued before the call that shows the box, because a modal box holds that call until it is
    // closed. The timer then fires inside the box's own event loop, while the captured local still
    // exists.
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Without a message box the button text stays empty and the caller's comparison fails.
        if (!box)
            return;
        shown.okButton = box->buttons().value(0)->text();
        // Closes the box, which lets showConnectionError() return.
        box->done(0);
    });
    window->showConnectionError(QStringLiteral("x"));
    return shown;
}

// The DISABLED_ prefix keeps the test out of a normal run, where the locale would be whatever the
// environment sets. WindowLocale runs it by name.
TEST(Translation, DISABLED_WindowTexts)
{
    const Shown shown = windowTexts();
    const std::string texts = shown.texts.join(QLatin1Char('|')).toStdString();
    if (qgetenv("ZK_EXPECT") == "zh") {
        // The order is that of windowTexts(): two menus, the connect button, then six pages.
        EXPECT_EQ(texts, "文件(&F)|帮助(&H)|连接|套件|烧写|文件|演示|SWO 终端|屏幕截图");
        EXPECT_EQ(shown.okButton.toStdString(), "确定");
    } else {
        EXPECT_EQ(texts, "&File|&Help|Connect|Kit|Flash|Files|Demos|SWO Terminal|Screenshots");
        EXPECT_EQ(shown.okButton.toStdString(), "OK");
    }
}

struct LocaleCase
{
    const char *name;
    const char *locale;
    const char *expect;
};

// GoogleTest calls this to print the parameter; without it a failure would show raw bytes.
void PrintTo(const LocaleCase &c, std::ostream *os) { *os << c.name; }

class WindowLocale : public testing::TestWithParam<LocaleCase>
{};

TEST_P(WindowLocale, ShowsItsLanguageSilently)
{
    zktest::RunOptions options;
    // The null strings remove LANG and LANGUAGE, so LC_ALL alone decides; LANGUAGE could otherwise
    // outrank it for the choice of translations.
    options.environment = {{QStringLiteral("LC_ALL"), QLatin1String(GetParam().locale)},
                           {QStringLiteral("LANG"), QString()},
                           {QStringLiteral("LANGUAGE"), QString()},
                           {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                           {QStringLiteral("ZK_EXPECT"), QLatin1String(GetParam().expect)}};
    const zktest::ProgramRun run =
        zktest::runChildCase(QStringLiteral("Translation.DISABLED_WindowTexts"), -1, options);
    EXPECT_EQ(run.exitCode, 0) << run;
    // Nothing about translations that did not load.
    for (const QByteArray &line : run.err.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.contains("propagateSizeHints") || line.contains("XDG_RUNTIME_DIR"))
            << line.toStdString();
}

// "xx_YY" stands for a locale without a translation, which has to fall back to English without a
// message.
INSTANTIATE_TEST_SUITE_P(Table, WindowLocale,
                         testing::Values(LocaleCase{"chinese", "zh_CN.UTF-8", "zh"}, LocaleCase{"c", "C", "en"},
                                         LocaleCase{"unknownLocale", "xx_YY.UTF-8", "en"}),
                         [](const testing::TestParamInfo<LocaleCase> &paramInfo) {
                             // The name becomes part of the test's name, so it may hold letters,
                             // digits and underscores only.
                             return std::string(paramInfo.param.name);
                         });

} // namespace
