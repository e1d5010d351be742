/*
 * Checks that one call sets a widget's tooltip and What's This text alike, and that a null string
 * empties both.
 */
#include "util/helptext.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(HelpText, SetsAndClearsToolTipAndWhatsThis)
{
    // QApplication keeps using argc and argv, so both must outlive it; it must also exist before
    // the widget.
    int argc = 1;
    char name[] = "util_widgets_test";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget widget;
    util::setHelpText(&widget, QStringLiteral("Enables the module"));
    EXPECT_EQ(widget.toolTip(), QStringLiteral("Enables the module"));
    EXPECT_EQ(widget.whatsThis(), QStringLiteral("Enables the module"));
    util::setHelpText(&widget, QString());
    EXPECT_TRUE(widget.toolTip().isEmpty());
    EXPECT_TRUE(widget.whatsThis().isEmpty());
}

} // namespace
