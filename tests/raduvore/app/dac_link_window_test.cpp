// The DAC dialog's links on the built-in part with op-amps open the OPAMP dialogs of the same project
// through the registered main window.

#include "window_environment.h"

#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/ui/moduleconfigview.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace chip_config;
using window_test::window;

namespace {

// The first label of the dialog whose text links to the target.
QLabel *linkTo(QWidget *dialog, const QString &target)
{
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("href=\"%1\"").arg(target)) ||
            label->text().contains(QStringLiteral("href='%1'").arg(target)))
            return label;
    }
    return nullptr;
}

TEST(DacLinks, OpenTheOpampDialogOfTheSameProject)
{
    Part *part = Storage::getGlobal()->findPart("UVK32BP230F1024");
    ASSERT_NE(part, nullptr);
    window().newConfigForPart(part);
    window().showModuleConfig(part->getModule("DAC0"));
    ModuleConfigView *dac = window().moduleConfigDialog(part->getModule("DAC0"));
    ASSERT_NE(dac, nullptr);
    QLabel *link = linkTo(dac, QStringLiteral("OPAMP1"));
    ASSERT_NE(link, nullptr);

    Q_EMIT link->linkActivated(QStringLiteral("OPAMP1"));
    ModuleConfigView *opamp = window().moduleConfigDialog(part->getModule("OPAMP1"));
    ASSERT_NE(opamp, nullptr);
    EXPECT_TRUE(opamp->isVisible());
    EXPECT_EQ(opamp->parentWidget(), &window());

    opamp->hide();
    Q_EMIT link->linkActivated(QStringLiteral("OPAMP1"));
    EXPECT_EQ(window().moduleConfigDialog(part->getModule("OPAMP1")), opamp);
    EXPECT_TRUE(opamp->isVisible());
}

} // namespace
