// The demo chooser reading a demo list of the test's own, with lines of fewer than three fields.
#include <QMap>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "application.h"
#include "qtprint.h"
#include "zovovover/ui/demodialog.h"

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

TEST(DemoListTest, ShortLinesAreSkipped)
{
    DemoDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>();
    ASSERT_NE(tree, nullptr);
    // The tree sorts its entries: compare them by name.
    QMap<QString, QStringList> entries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        entries.insert(item->text(0), {item->text(1), item->data(0, Qt::UserRole).toString()});
    }
    const QMap<QString, QStringList> expected = {
        {"Alpha", {"First demo", ":/demos/alpha.zkb"}},
        {"Beta", {"Second demo", ":/demos/beta.zkb"}},
    };
    EXPECT_EQ(entries, expected);
}

} // namespace
