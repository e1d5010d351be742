// The shared about box, opened and closed through the modal-dialog driver.

#include "common/aboutbox.h"

#include "application.h"
#include "modaldriver.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The initialiser runs before main(), which registers the environment in time for RUN_ALL_TESTS().
// googletest takes ownership and deletes it, so nothing here may do so; the pointer only gives the
// call a place to stand.
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QString application = QStringLiteral("quillon Zovozado");
const QString copyright = QStringLiteral("Copyright &copy; 2012 the zK tools authors.");
const QString licence = QStringLiteral("This program is provided as is, without warranty of any kind.");

// Opens the box with a fixed program name, version and year, and returns what the driver saw of
// it. Only the icon and the component list vary between tests.
zktest::SeenBox showBox(const QString &iconPath, const QStringList &components)
{
    zktest::SeenBox seen;
    // The answer has to be arranged before exec(), which does not return until the box is closed.
    // The driver gets a pointer to the local result, which therefore has to live until exec() is
    // done.
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    AboutBox box(nullptr);
    box.exec(application, QStringLiteral("0.96"), 2012, iconPath, components);
    return seen;
}

TEST(AboutBox, ShowsNameVersionCopyrightComponentsAndLicence)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Width and height differ, so the size check at the end would also notice swapped sides or a
    // square default icon.
    QImage icon(48, 40, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    const QString iconPath = folder.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(icon.save(iconPath));

    const zktest::SeenBox seen = showBox(iconPath, {QStringLiteral("Alpha 1.2"), QStringLiteral("Beta 7")});

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("About quillon Zovozado"));
    EXPECT_EQ(seen.text, QStringLiteral("<h1>quillon Zovozado 0.96</h1>"));
    // Each component ends with its own line break, and one more break sets the list apart from the
    // licence.
    EXPECT_EQ(seen.informativeText, copyright + "<br><br>" + "quillon Zovozado is based on:<br>" + "Alpha 1.2<br>" +
                                        "Beta 7<br>" + "<br>" + licence);
    EXPECT_EQ(seen.standardButtons, QMessageBox::Ok);
    EXPECT_EQ(seen.buttonTexts.size(), 1);
    EXPECT_FALSE(seen.defaultButtonText.isEmpty());
    EXPECT_EQ(seen.defaultButtonText, seen.clickedText);
    EXPECT_EQ(seen.iconPixmap.size(), QSize(48, 40));
}

TEST(AboutBox, EmptyComponentListHasNoBasedOnLine)
{
    const zktest::SeenBox seen = showBox(QString(), {});
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.informativeText, copyright + "<br><br><br>" + licence);
}

TEST(AboutBox, IconThatNamesNoResourceStillOpensTheBox)
{
    const zktest::SeenBox seen = showBox(QStringLiteral(":/no/such/icon.png"), {QStringLiteral("Alpha 1")});
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.iconPixmap.isNull());
    EXPECT_EQ(seen.text, QStringLiteral("<h1>quillon Zovozado 0.96</h1>"));
}

TEST(AboutBox, ComponentTexts)
{
    const AboutBox box(nullptr);
    EXPECT_EQ(AboutBox::titleText(QStringLiteral("quillon Zirodiriz")), QStringLiteral("About quillon Zirodiriz"));
    EXPECT_EQ(box.componentText(QStringLiteral("Boehm GC"), QStringLiteral("8.2.2")), QStringLiteral("Boehm GC 8.2.2"));
    // The Qt the program runs with, not the one it was built against.
    EXPECT_EQ(box.qtComponentText(), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
}

// Marks every text asked for in the about box's context.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator without loaded messages reports itself empty. This one makes its texts on the
    // fly, so it has to say otherwise for installTranslator() to succeed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation here", so Qt falls back to the source text and texts
        // of other contexts, such as those of standard buttons, stay unmarked.
        if (qstrcmp(context, "AboutBox") != 0)
            return QString();
        return QStringLiteral("[") + QString::fromUtf8(sourceText) + QStringLiteral("]");
    }
};

TEST(AboutBox, TextsAreTranslatedInTheirContext)
{
    MarkingTranslator translator;
    QApplication::installTranslator(&translator);
    const zktest::SeenBox seen = showBox(QString(), {QStringLiteral("Alpha 1")});
    QApplication::removeTranslator(&translator);

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("[About quillon Zovozado]"));
    EXPECT_EQ(seen.text, QStringLiteral("<h1>quillon Zovozado 0.96</h1>"));
    EXPECT_EQ(seen.informativeText,
              "[" + copyright + "]<br><br>[quillon Zovozado is based on:]<br>Alpha 1<br><br>[" + licence + "]");
}

} // namespace
