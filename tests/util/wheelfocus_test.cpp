// The wheel rule on real widgets, offscreen: each kind of value control in a scroll area lets the wheel
// scroll the area until the user chose the control, and takes it then; focus that the user did not give
// arms nothing; a gesture that began by scrolling goes on scrolling; scroll bars keep the wheel. The rule
// is process-wide: this executable holds it alone.

#include "util/wheelfocus.h"

#include "application.h"
#include "wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDial>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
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

using zktest::turnWheel;
using zktest::turnWheelAt;

void rest() { zktest::restWheel(); }

// Gives the focus to a widget of the active window with that reason, as the user or the program would.
void focus(QWidget *widget, Qt::FocusReason reason)
{
    widget->setFocus(reason);
    ASSERT_TRUE(zktest::processUntil([widget] { return widget->hasFocus(); }, 5000));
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

TEST_P(WheelOverAControl, ScrollsTheAreaUntilChosenAndChangesTheControlThen)
{
    EXPECT_TRUE(util::isWheelValueControl(m_control));
    // Focus by a click or Tab, never by the wheel.
    EXPECT_EQ(m_control->focusPolicy(), Qt::StrongFocus);

    const double before = value();
    rest();
    turnWheel(m_control, -1);
    EXPECT_EQ(value(), before);
    EXPECT_GT(scrolled(), 0) << "the area around it scrolls";
    const int scrolledOnce = scrolled();
    turnWheel(m_control, 1);
    EXPECT_EQ(value(), before);
    EXPECT_LT(scrolled(), scrolledOnce);

    // Focus that the program gave arms nothing.
    focus(m_control, Qt::OtherFocusReason);
    rest();
    turnWheel(m_control, -1);
    EXPECT_EQ(value(), before);

    // A click on it chooses it.
    m_lineEdit->setFocus();
    focus(m_control, Qt::MouseFocusReason);
    rest();
    const int where = scrolled();
    turnWheel(m_control, -1);
    EXPECT_NE(value(), before) << "a chosen control takes the wheel";
    if (GetParam().keepsTheWheel) {
        EXPECT_EQ(scrolled(), where);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WheelOverAControl, testing::ValuesIn(controlCases));

TEST(WheelRule, AChosenComboBoxStepIsAChoice)
{
    util::wheelOnlyForFocusedControls();
    QComboBox box;
    box.addItems({QStringLiteral("EM0"), QStringLiteral("EM1"), QStringLiteral("EM2")});
    box.show();
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(zktest::processUntil([&box] { return box.hasFocus(); }, 5000));
    box.clearFocus();
    focus(&box, Qt::TabFocusReason);
    QStringList activated;
    QObject::connect(&box, &QComboBox::textActivated, [&activated](const QString &text) { activated << text; });
    rest();
    turnWheel(&box, -1);
    EXPECT_EQ(activated, QStringList{QStringLiteral("EM1")});
}

// A spin box in a window with another field to hold the focus meanwhile.
struct SpinBoxWindow
{
    SpinBoxWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(box);
        box->setValue(1);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    QLineEdit *other = new QLineEdit;
    QSpinBox *box = new QSpinBox;
};

TEST(WheelRule, OnlyFocusTheUserGaveArmsTheWheel)
{
    util::wheelOnlyForFocusedControls();
    const struct
    {
        Qt::FocusReason reason;
        bool arms;
    } cases[] = {
        {Qt::MouseFocusReason, true},    {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true}, {Qt::OtherFocusReason, false},   {Qt::ActiveWindowFocusReason, false},
        {Qt::PopupFocusReason, false},   {Qt::MenuBarFocusReason, false},
    };
    for (const auto &c : cases) {
        SpinBoxWindow w;
        focus(w.other, Qt::MouseFocusReason);
        focus(w.box, c.reason);
        rest();
        turnWheel(w.box, 1);
        EXPECT_EQ(w.box->value(), c.arms ? 2 : 1) << c.reason;
    }
}

// Back to the chosen control from its own list, or as its window is activated again with nothing else
// focused between, it stays chosen.
TEST(WheelRule, FocusComingBackToTheChosenControlKeepsItChosen)
{
    util::wheelOnlyForFocusedControls();
    for (const Qt::FocusReason back : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        SpinBoxWindow w;
        focus(w.box, Qt::MouseFocusReason);
        w.box->clearFocus();
        focus(w.box, back);
        rest();
        turnWheel(w.box, 1);
        EXPECT_EQ(w.box->value(), 2) << back;
        // Not after another field had the focus.
        focus(w.other, Qt::OtherFocusReason);
        focus(w.box, back);
        rest();
        turnWheel(w.box, 1);
        EXPECT_EQ(w.box->value(), 2) << back;
    }
}

TEST(WheelRule, AClickOnTheControlThatHasTheFocusChoosesIt)
{
    util::wheelOnlyForFocusedControls();
    SpinBoxWindow w;
    focus(w.box, Qt::OtherFocusReason);
    rest();
    turnWheel(w.box, 1);
    EXPECT_EQ(w.box->value(), 1);
    // The press reaches the spin box's text field.
    QWidget *field = w.box->childAt(w.box->rect().center());
    ASSERT_NE(field, nullptr);
    const QPoint at = field->rect().center();
    QWindowSystemInterface::handleMouseEvent(w.window.windowHandle(), field->mapTo(&w.window, at),
                                             field->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(w.window.windowHandle(), field->mapTo(&w.window, at),
                                             field->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
    QWindowSystemInterface::flushWindowSystemEvents();
    rest();
    turnWheel(w.box, 1);
    EXPECT_EQ(w.box->value(), 2);
}

// A tab page's control chosen before the tab was left gets the focus back from the tab switch, not from
// the user: the wheel over it changes nothing until it is chosen again.
TEST(WheelRule, ATabSwitchArmsNothing)
{
    util::wheelOnlyForFocusedControls();
    QTabWidget tabs;
    auto *session = new QWidget;
    auto *parallels = new QSpinBox(session);
    parallels->setRange(1, 3);
    parallels->move(10, 10);
    auto *report = new QLineEdit;
    tabs.addTab(session, QStringLiteral("Session"));
    tabs.addTab(report, QStringLiteral("Report"));
    tabs.resize(300, 200);
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    focus(parallels, Qt::MouseFocusReason);
    tabs.setCurrentIndex(1);
    focus(report, Qt::MouseFocusReason);
    // Back by the wheel over the tab bar.
    rest();
    turnWheel(tabs.tabBar(), 1);
    ASSERT_EQ(tabs.currentIndex(), 0);
    ASSERT_TRUE(parallels->hasFocus()) << "the page's focus comes back with it";
    rest();
    turnWheel(parallels, 1);
    turnWheel(parallels, 1);
    EXPECT_EQ(parallels->value(), 1);
}

// The same in a workspace of tabbed windows: a session and its report.
TEST(WheelRule, AWorkspaceTabSwitchArmsNothing)
{
    util::wheelOnlyForFocusedControls();
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    auto *session = new QWidget;
    auto *parallels = new QSpinBox(session);
    parallels->setRange(1, 3);
    parallels->move(10, 10);
    auto *report = new QLineEdit;
    QMdiSubWindow *sessionWindow = area.addSubWindow(session);
    area.addSubWindow(report);
    area.resize(400, 300);
    area.show();
    QApplication::setActiveWindow(&area);
    area.setActiveSubWindow(sessionWindow);
    focus(parallels, Qt::MouseFocusReason);
    auto *tabBar = area.findChild<QTabBar *>();
    ASSERT_NE(tabBar, nullptr);
    // To the report and back by the wheel over the tab bar.
    rest();
    turnWheel(tabBar, -1);
    ASSERT_EQ(area.activeSubWindow()->widget(), report);
    turnWheel(tabBar, 1);
    ASSERT_EQ(area.activeSubWindow(), sessionWindow);
    ASSERT_TRUE(zktest::processUntil([parallels] { return parallels->hasFocus(); }, 5000))
        << "the session's focus comes back with it";
    rest();
    turnWheel(parallels, 1);
    turnWheel(parallels, 1);
    EXPECT_EQ(parallels->value(), 1);
}

// A window that opens with the focus on a choice: the choice is not armed.
TEST(WheelRule, ANewWindowArmsNothing)
{
    util::wheelOnlyForFocusedControls();
    QDialog matrix;
    auto *layout = new QVBoxLayout(&matrix);
    auto *whatToShow = new QComboBox;
    whatToShow->addItems({QStringLiteral("All modules and signals"), QStringLiteral("Only enabled modules")});
    layout->addWidget(whatToShow);
    layout->addWidget(new QLineEdit);
    // Opened, and shown again after Close.
    for (int opening = 0; opening < 2; ++opening) {
        matrix.hide();
        matrix.show();
        QApplication::setActiveWindow(&matrix);
        ASSERT_TRUE(zktest::processUntil([whatToShow] { return whatToShow->hasFocus(); }, 5000));
        rest();
        turnWheel(whatToShow, -1);
        EXPECT_EQ(whatToShow->currentIndex(), 0) << opening;
    }
}

// A list of pins, each with its state choice, in a scroll area; one pin's choice has been chosen.
class PinList : public testing::Test
{
protected:
    void SetUp() override
    {
        util::wheelOnlyForFocusedControls();
        auto *layout = new QVBoxLayout(&m_window);
        m_area = new QScrollArea;
        layout->addWidget(m_area);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // No gaps: a choice is under the pointer wherever the list stands.
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        for (int pin = 0; pin < 40; ++pin) {
            auto *state = new QComboBox;
            state->addItems({QStringLiteral("Use default value"), QStringLiteral("Input disabled"),
                             QStringLiteral("Push-pull"), QStringLiteral("Input enabled with pull-up")});
            column->addWidget(state);
            m_states.append(state);
        }
        m_area->setWidget(content);
        m_area->setWidgetResizable(true);
        m_window.resize(300, 300);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(zktest::processUntil([this] { return m_window.isActiveWindow(); }, 5000));
        m_chosen = m_states.at(20);
        m_chosen->setCurrentIndex(2);
        focus(m_chosen, Qt::MouseFocusReason);
        // The list back at its top, the chosen pin's choice out of sight below the pointer.
        m_area->verticalScrollBar()->setValue(0);
        m_pointer = m_states.at(1)->mapTo(&m_window, m_states.at(1)->rect().center());
    }

    QComboBox *underThePointer() const
    {
        QWidget *under = m_window.childAt(m_pointer);
        while (under && !qobject_cast<QComboBox *>(under))
            under = under->parentWidget();
        return qobject_cast<QComboBox *>(under);
    }

    int scrolled() const { return m_area->verticalScrollBar()->value(); }

    QWidget m_window;
    QScrollArea *m_area = nullptr;
    QList<QComboBox *> m_states;
    QComboBox *m_chosen = nullptr;
    QPoint m_pointer;
};

TEST_F(PinList, AGestureThatBeganScrollingScrollsPastTheChosenChoice)
{
    ASSERT_NE(underThePointer(), m_chosen);
    ASSERT_NE(underThePointer(), nullptr);
    rest();
    // Down the list, the pointer held still, until the chosen choice has come under it and gone by.
    bool cameUnder = false;
    for (int notch = 0; notch < 40 && (!cameUnder || underThePointer() == m_chosen); ++notch) {
        const int before = scrolled();
        turnWheelAt(&m_window, m_pointer, -1);
        ASSERT_GT(scrolled(), before) << "notch " << notch;
        cameUnder = cameUnder || underThePointer() == m_chosen;
    }
    EXPECT_TRUE(cameUnder);
    EXPECT_EQ(m_chosen->currentIndex(), 2);
    EXPECT_TRUE(m_chosen->hasFocus());
    for (QComboBox *state : m_states) {
        if (state != m_chosen) {
            EXPECT_EQ(state->currentIndex(), 0);
        }
    }
}

TEST_F(PinList, AGestureThatBeginsOverTheChosenChoiceChangesIt)
{
    // The list scrolled until the chosen choice is under the pointer, then the wheel rests.
    rest();
    for (int notch = 0; notch < 40 && underThePointer() != m_chosen; ++notch)
        turnWheelAt(&m_window, m_pointer, -1);
    ASSERT_EQ(underThePointer(), m_chosen);
    // Up and down again in the same gesture: the list scrolls, the choice stays.
    const int where = scrolled();
    turnWheelAt(&m_window, m_pointer, 1);
    EXPECT_LT(scrolled(), where);
    turnWheelAt(&m_window, m_pointer, -1);
    EXPECT_EQ(scrolled(), where);
    EXPECT_EQ(m_chosen->currentIndex(), 2) << "the gesture went on scrolling";
    rest();
    ASSERT_EQ(underThePointer(), m_chosen);
    turnWheelAt(&m_window, m_pointer, 1);
    EXPECT_EQ(m_chosen->currentIndex(), 1);
    turnWheelAt(&m_window, m_pointer, -1);
    turnWheelAt(&m_window, m_pointer, -1);
    EXPECT_EQ(m_chosen->currentIndex(), 3);
    EXPECT_EQ(scrolled(), where);
}

TEST_F(PinList, MovingThePointerEndsAGesture)
{
    rest();
    for (int notch = 0; notch < 40 && underThePointer() != m_chosen; ++notch)
        turnWheelAt(&m_window, m_pointer, -1);
    ASSERT_EQ(underThePointer(), m_chosen);
    // At once, but a few pixels away over the same choice.
    const QPoint moved = m_pointer + QPoint(util::wheelGestureDrift + 3, 0);
    turnWheelAt(&m_window, moved, 1);
    EXPECT_EQ(m_chosen->currentIndex(), 1);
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
