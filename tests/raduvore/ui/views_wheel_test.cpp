// The wheel rule in the configurator's pin list and pin matrix, offscreen. The rule is process-wide: this
// executable holds it with the view tests' set-up.

#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/matrixview.h"
#include "raduvore/ui/pinconfigstatedropdown.h"
#include "util/wheelfocus.h"

#include "application.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"
#include "wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

// The pin list of the matrix part, low enough to scroll, with PB3 set to "Push-pull" by the user.
class PinListWheel : public testing::Test
{
protected:
    void SetUp() override
    {
        util::wheelOnlyForFocusedControls();
        m_view = std::make_unique<AllPinConfigView>(&m_window);
        m_view->resize(600, 300);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        ASSERT_TRUE(zktest::processUntil([this] { return m_view->isActiveWindow(); }, 5000));
        m_area = m_view->findChild<QScrollArea *>();
        auto *table = qobject_cast<QGridLayout *>(m_area->widget()->layout());
        for (int row = 0; row < table->rowCount() && !m_pb3; ++row) {
            QLayoutItem *name = table->itemAtPosition(row, 1);
            if (name && qobject_cast<QLabel *>(name->widget()) &&
                static_cast<QLabel *>(name->widget())->text() == QLatin1String("PB3"))
                m_pb3 = qobject_cast<PinConfigStateDropdown *>(table->itemAtPosition(row, 3)->widget());
        }
        ASSERT_NE(m_pb3, nullptr);
        m_pb3->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(zktest::processUntil([this] { return m_pb3->hasFocus(); }, 5000));
        m_pushPull = m_pb3->findText(QStringLiteral("Push-pull"));
        ASSERT_GT(m_pushPull, 1);
        m_pb3->setCurrentIndex(m_pushPull);
        ASSERT_EQ(storedState(), m_pb3->itemData(m_pushPull).toString().toStdString());
        // One notch scrolls this far.
        m_step = m_area->verticalScrollBar()->singleStep() * QApplication::wheelScrollLines();
    }

    std::string storedState()
    {
        for (PinConfig *pin : m_window.chipConfig()->getPinConfigs()) {
            if (pin->getPartPin()->getName() == "PB3")
                return pin->getPinConfigState() ? pin->getPinConfigState()->getKey() : std::string();
        }
        return "no PB3";
    }

    // Where the pointer rests: over the state column, `notches` notches above PB3's choice.
    QPoint pointerAbovePb3(int notches)
    {
        QScrollBar *bar = m_area->verticalScrollBar();
        const int pb3 = m_pb3->mapTo(m_area->widget(), m_pb3->rect().center()).y();
        const int pointerY = 60;
        bar->setValue(pb3 - pointerY - notches * m_step);
        EXPECT_EQ(bar->value(), pb3 - pointerY - notches * m_step) << "the list cannot scroll so far";
        return m_area->viewport()->mapTo(m_view.get(),
                                         QPoint(m_pb3->mapTo(m_area->viewport(), QPoint(10, 0)).x(), pointerY));
    }

    QWidget *underThePointer(const QPoint &at) const
    {
        QWidget *under = m_view->childAt(at);
        while (under && !qobject_cast<QComboBox *>(under))
            under = under->parentWidget();
        return under;
    }

    views_test::RecordingMainWindow m_window{views_catalogue::part(views_catalogue::matrixPart)};
    std::unique_ptr<AllPinConfigView> m_view;
    QScrollArea *m_area = nullptr;
    PinConfigStateDropdown *m_pb3 = nullptr;
    int m_pushPull = -1;
    int m_step = 0;
};

TEST_F(PinListWheel, AGestureThatBeganScrollingScrollsPastTheFocusedChoice)
{
    const QPoint pointer = pointerAbovePb3(5);
    ASSERT_NE(underThePointer(pointer), m_pb3);
    zktest::restWheel();
    // Five notches bring PB3's choice under the still pointer, three more go on scrolling.
    for (int notch = 0; notch < 5; ++notch)
        zktest::turnWheelAt(m_view.get(), pointer, -1);
    ASSERT_EQ(underThePointer(pointer), m_pb3);
    const int there = m_area->verticalScrollBar()->value();
    for (int notch = 0; notch < 3; ++notch)
        zktest::turnWheelAt(m_view.get(), pointer, -1);
    EXPECT_GT(m_area->verticalScrollBar()->value(), there);
    EXPECT_TRUE(m_pb3->hasFocus());
    EXPECT_EQ(m_pb3->currentIndex(), m_pushPull);
    EXPECT_EQ(storedState(), m_pb3->itemData(m_pushPull).toString().toStdString());
}

TEST_F(PinListWheel, AGestureThatBeginsOverTheFocusedChoiceChangesIt)
{
    const QPoint pointer = pointerAbovePb3(0);
    ASSERT_EQ(underThePointer(pointer), m_pb3);
    const int there = m_area->verticalScrollBar()->value();
    zktest::restWheel();
    zktest::turnWheelAt(m_view.get(), pointer, 1);
    EXPECT_EQ(m_pb3->currentIndex(), m_pushPull - 1);
    EXPECT_EQ(storedState(), m_pb3->currentData().toString().toStdString());
    EXPECT_EQ(m_area->verticalScrollBar()->value(), there);
}

// The matrix view opens with the focus on "What to show", which the wheel does not change until the user has
// chosen it.
TEST(MatrixViewWheel, ANewViewChangesNothingUntilChosen)
{
    util::wheelOnlyForFocusedControls();
    views_test::RecordingMainWindow window(views_catalogue::part(views_catalogue::matrixPart));
    MatrixView view(&window);
    view.show();
    QApplication::setActiveWindow(&view);
    auto *whatToShow = view.findChild<QComboBox *>();
    ASSERT_NE(whatToShow, nullptr);
    ASSERT_TRUE(zktest::processUntil([whatToShow] { return whatToShow->hasFocus(); }, 5000));
    zktest::restWheel();
    zktest::turnWheel(whatToShow, -1);
    EXPECT_EQ(whatToShow->currentIndex(), 0);
    // Clicked (its list closed again, as Escape does), it takes the wheel.
    QTest::mouseClick(whatToShow, Qt::LeftButton);
    whatToShow->hidePopup();
    // The offscreen platform activates the list as a window of its own: the view is activated again.
    QApplication::processEvents();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(zktest::processUntil([whatToShow] { return whatToShow->hasFocus(); }, 5000));
    zktest::restWheel();
    zktest::turnWheel(whatToShow, -1);
    EXPECT_EQ(whatToShow->currentIndex(), 1);
}

} // namespace
