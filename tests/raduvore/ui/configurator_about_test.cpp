// The configurator's call of the shared about box: its components are the libraries it runs with.

#include "raduvore/ui/configuratorabout.h"

#include "application.h"
#include "modaldriver.h"
#include "pictures.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gc/gc.h>
#include <google/protobuf/stubs/common.h>
#include <gtest/gtest.h>

namespace {

// The initializer runs before main, so the environment is registered in time for the test run.
// GoogleTest takes ownership of it, and it must not be deleted here.
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

QStringList expectedComponents()
{
    // The collector's version is packed into one number, with the major part above bit 16 and the
    // two others in a byte each: 0x080206 gives 8.2.6.
    const unsigned gc = GC_get_version();
    const int protobuf = GOOGLE_PROTOBUF_VERSION; // e.g. 3021012 for 3.21.12
    // For 3021012 the divisions give 3, then 3021 % 1000 = 21, then 12.
    return {QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
            QStringLiteral("Boehm GC %1.%2.%3").arg(gc >> 16).arg((gc >> 8) & 0xff).arg(gc & 0xff),
            QStringLiteral("Google Protobuf %1.%2.%3")
                .arg(protobuf / 1000000)
                .arg(protobuf / 1000 % 1000)
                .arg(protobuf % 1000)};
}

TEST(ConfiguratorAbout, ComponentsAreTheLibrariesInUse)
{
    GC_INIT();
    EXPECT_EQ(chip_config::configuratorComponents(), expectedComponents());
}

TEST(ConfiguratorAbout, BoxShowsNameVersionComponentsAndIcon)
{
    GC_INIT();
    QString title, text, informative;
    QPixmap icon;
    // The handler is set before the box opens, because the box is shown and closed within the call
    // below. It copies what it needs into the locals while the box exists, and its click on Ok
    // ends the call.
    zktest::whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A fatal assertion in a lambda leaves only the lambda, so the checks after the call still
        // run.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        icon = box->iconPixmap();
        zktest::savePicture(box, QStringLiteral("about/configurator"));
        box->button(QMessageBox::Ok)->click();
    });
    chip_config::showConfiguratorAbout();

    EXPECT_EQ(title, QStringLiteral("About quillon Zovozado"));
    EXPECT_EQ(text, QStringLiteral("<h1>quillon Zovozado 0.96</h1>"));
    const QStringList lines = informative.split(QStringLiteral("<br>"));
    // Fatal, because the fixed indexes below would run past the end of a shorter list. Index 2 is
    // the heading and 3 to 5 are the three components.
    ASSERT_EQ(lines.size(), 8) << informative.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("2012")));
    EXPECT_EQ(lines[2], QStringLiteral("quillon Zovozado is based on:"));
    EXPECT_EQ(lines.mid(3, 3), expectedComponents());
    EXPECT_EQ(icon.size(), QSize(256, 256));
}

} // namespace
