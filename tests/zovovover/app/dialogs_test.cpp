// The new-session dialog, the demo chooser without built-in demos, and the logo workspace.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "application.h"
#include "modaldriver.h"
#include "zovovover/ui/demodialog.h"
#include "zovovover/ui/logomdiarea.h"
#include "zovovover/ui/newdialog.h"

namespace {

// Searches all descendants and compares the whole text, so the caller must give the exact label.
// The callers click the result at once: a text without a match gives null and would end the test
// program.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The number in the proposed name goes up with each dialog built, accepted or not: the first one
// is cancelled and the second still proposes "Untitled2". The test counts on no other dialog of
// this type being built earlier in the process.
TEST(NewDialogTest, ProposesNumberedNamesAndTakesTheNameAsTyped)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        NewDialog first;
        EXPECT_EQ(first.projectName(), "Untitled1");
        EXPECT_EQ(first.windowTitle(), "New Project");
        zktest::whenModal([](QWidget *d) { button(d, "Cancel")->click(); });
        EXPECT_EQ(first.exec(), QDialog::Rejected);
    }
    NewDialog second;
    EXPECT_EQ(second.projectName(), "Untitled2");
    auto *combo = second.findChild<QComboBox *>();
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(second.familyName(), "Pellow");
    // Neither an empty name nor one with a leading space is trimmed or replaced by the proposal.
    for (const QString &typed : {QString(), QStringLiteral(" x")}) {
        second.findChild<QLineEdit *>()->setText(typed);
        EXPECT_EQ(second.projectName(), typed);
    }
    // Enter on opening accepts.
    zktest::whenModal([](QWidget *d) { QTest::keyClick(d, Qt::Key_Return); });
    EXPECT_EQ(second.exec(), QDialog::Accepted);
}

TEST(DemoDialogTest, WithoutDemoListStartAcceptsAnEmptyPath)
{
    zktest::SeenBox seen;
    // The answer must be queued before the dialog is constructed, because the box appears from
    // within the constructor.
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    DemoDialog dialog;
    EXPECT_EQ(seen.title, "quillon Dezuruv Zovovover");
    EXPECT_EQ(seen.text, "Could not open list of embedded demos. Demos will not be available.");
    zktest::whenModal([](QWidget *d) { button(d, "Start")->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.selectedDemo().isEmpty());
}

TEST(LogoMdiAreaTest, LogoPositionIsCentred)
{
    // Half the difference per axis, rounded down: (101 - 40) / 2 gives 30. A logo larger than the
    // area gets a negative corner, (100 - 300) / 2 = -100, and so is cut evenly on both sides.
    EXPECT_EQ(LogoMdiArea::logoPosition(QSize(101, 101), QSize(40, 40)), QPoint(30, 30));
    EXPECT_EQ(LogoMdiArea::logoPosition(QSize(100, 50), QSize(300, 150)), QPoint(-100, -50));
}

TEST(LogoMdiAreaTest, EachResizeTellsTheViewportSize)
{
    LogoMdiArea area(QStringLiteral(":/nothing/here.png"));
    area.show();
    // The spy is attached after show(), so that only the resize below is counted.
    QSignalSpy spy(&area, &LogoMdiArea::sizeChanged);
    area.resize(300, 200);
    QApplication::processEvents();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toSize(), area.viewport()->size());
    // A logo that is missing paints the background alone.
    const QImage picture = area.grab().toImage();
    EXPECT_EQ(picture.pixelColor(150, 100), picture.pixelColor(5, 5));
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
    return RUN_ALL_TESTS();
}
