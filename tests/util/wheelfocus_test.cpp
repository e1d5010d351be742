// The wheel rule on real widgets, offscreen: each kind of value control in a scroll area lets an unfocused
// wheel scroll the area and takes it once focused; scroll bars keep the wheel. The rule is process-wide:
// this executable holds it alone.

#include "util/wheelfocus.h"

#include "application.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <qwt_slider.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Notches of a mouse wheel over the middle of `widget`, through the window system as a mouse's wheel
// comes: QApplication gives the focus by the widget's policy, then delivers the wheel to the widget and up
// to its parents while none accepts it. Negative notches turn towards the user (scroll down).
void turnWheel(QWidget *widget, int notches)
{
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QWindowSystemInterface::handleWheelEvent(widget->window()->windowHandle(), at,
                                             widget->mapToGlobal(widget->rect().center()), QPoint(),
                                             QPoint(0, 120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
}

struct ControlCase
{
    const char *name;
    std::function<QWidget *()> make;
    std::function<double(QWidget *)> value;
    // Whether the control keeps the wheel it took from the area around it (the plot library's slider
    // passes it on).
    bool keepsTheWheel = true;
};

void PrintTo(const ControlCase &c, std::ostream *os) { *os << c.name; }

const ControlCase controlCases[] = {
    {"combo box",
     [] {
         auto *box = new QComboBox;
         box->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
         box->setCurrentIndex(1);
         return box;
     },
     [](QWidget *w) { return double(static_cast<QComboBox *>(w)->currentIndex()); }},
    {"spin box",
     [] {
         auto *box = new QSpinBox;
         box->setValue(5);
         return box;
     },
     [](QWidget *w) { return double(static_cast<QSpinBox *>(w)->value()); }},
    {"double spin box",
     [] {
         auto *box = new QDoubleSpinBox;
         box->setValue(5);
         return box;
     },
     [](QWidget *w) { return static_cast<QDoubleSpinBox *>(w)->value(); }},
    {"date edit", [] { return new QDateTimeEdit(QDate(2020, 6, 15)); },
     [](QWidget *w) { return double(static_cast<QDateTimeEdit *>(w)->date().toJulianDay()); }},
    {"slider",
     [] {
         auto *slider = new QSlider(Qt::Horizontal);
         slider->setValue(50);
         return slider;
     },
     [](QWidget *w) { return double(static_cast<QSlider *>(w)->value()); }},
    {"dial",
     [] {
         auto *dial = new QDial;
         dial->setValue(50);
         return dial;
     },
     [](QWidget *w) { return double(static_cast<QDial *>(w)->value()); }},
    {"plot library's slider",
     [] {
         auto *slider = new QwtSlider(Qt::Horizontal);
         slider->setScale(0, 100);
         slider->setTotalSteps(100);
         slider->setValue(50);
         return slider;
     },
     [](QWidget *w) { return static_cast<QwtSlider *>(w)->value(); }, false},
};

class WheelOverAControl : public testing::TestWithParam<ControlCase>
{
protected:
    void SetUp() override
    {
        util::wheelOnlyForFocusedControls();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_area = new QScrollArea;
        layout->addWidget(m_area);
        m_lineEdit = new QSpinBox; // somewhere else for the focus to be
        layout->addWidget(m_lineEdit);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addSpacing(100);
        m_control = GetParam().make();
        column->addWidget(m_control);
        column->addSpacing(1000);
        m_area->setWidget(content);
        m_area->setWidgetResizable(true);
        m_window->resize(300, 300);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        m_lineEdit->setFocus();
        ASSERT_TRUE(zktest::processUntil([this] { return m_lineEdit->hasFocus(); }, 5000));
        ASSERT_GT(m_area->verticalScrollBar()->maximum(), 0);
    }

    void TearDown() override { m_window.reset(); }

    double value() const { return GetParam().value(m_control); }
    int scrolled() const { return m_area->verticalScrollBar()->value(); }

    std::unique_ptr<QWidget> m_window;
    QScrollArea *m_area = nullptr;
    QWidget *m_lineEdit = nullptr;
    QWidget *m_control = nullptr;
};

TEST_P(WheelOverAControl, ScrollsTheAreaUnfocusedAndChangesTheControlFocused)
{
    EXPECT_TRUE(util::isWheelValueControl(m_control));
    // Focus by a click or Tab, never by the wheel.
    EXPECT_EQ(m_control->focusPolicy(), Qt::StrongFocus);

    const double before = value();
    turnWheel(m_control, -1);
    EXPECT_EQ(value(), before);
    EXPECT_GT(scrolled(), 0) << "the area around it scrolls";
    const int scrolledOnce = scrolled();
    turnWheel(m_control, 1);
    EXPECT_EQ(value(), before);
    EXPECT_LT(scrolled(), scrolledOnce);

    m_control->setFocus();
    ASSERT_TRUE(m_control->hasFocus());
    const int where = scrolled();
    turnWheel(m_control, -1);
    EXPECT_NE(value(), before) << "a focused control takes the wheel";
    if (GetParam().keepsTheWheel) {
        EXPECT_EQ(scrolled(), where);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WheelOverAControl, testing::ValuesIn(controlCases));

TEST(WheelRule, AFocusedComboBoxStepIsAChoice)
{
    util::wheelOnlyForFocusedControls();
    QComboBox box;
    box.addItems({QStringLiteral("EM0"), QStringLiteral("EM1"), QStringLiteral("EM2")});
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    ASSERT_TRUE(zktest::processUntil([&box] { return box.hasFocus(); }, 5000));
    QStringList activated;
    QObject::connect(&box, &QComboBox::textActivated, [&activated](const QString &text) { activated << text; });
    turnWheel(&box, -1);
    EXPECT_EQ(activated, QStringList{QStringLiteral("EM1")});
}

TEST(WheelRule, ScrollBarsAndViewsKeepTheWheel)
{
    util::wheelOnlyForFocusedControls();
    QScrollArea area;
    auto *content = new QWidget;
    content->setMinimumSize(1000, 1000);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    EXPECT_FALSE(util::isWheelValueControl(area.verticalScrollBar()));
    EXPECT_FALSE(util::isWheelValueControl(&area));
    ASSERT_FALSE(area.verticalScrollBar()->hasFocus());
    turnWheel(area.verticalScrollBar(), -1);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    const int once = area.verticalScrollBar()->value();
    turnWheel(area.viewport(), -1);
    EXPECT_GT(area.verticalScrollBar()->value(), once);
}

} // namespace
