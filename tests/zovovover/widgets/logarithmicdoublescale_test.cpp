#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <qwt_slider.h>

#include <cmath>
#include <memory>

#include "zovovover/model/sivalue.h"
#include "zovovover/widgets/logarithmicdoublescale.h"
#include "zovovover/widgets/siscaledraw.h"

namespace {

const double second = 1.0;
const double year = 365.0 * 24.0 * 3600.0;

// The duration scale of the state editor, 1.0us to 15.0 years, over a variable of the test.
class DurationScale : public ::testing::Test
{
protected:
    void open(double initial)
    {
        m_target = initial;
        m_minimum = SIValue(QStringLiteral("1.0us")).value();
        m_maximum = SIValue(QStringLiteral("15.0 years")).value();
        m_scale =
            std::make_unique<LogarithmicDoubleScale>(m_minimum, m_maximum, initial, &m_target, QStringLiteral("s"));
        m_scale->resize(400, 80);
        m_scale->show();
        m_edit = m_scale->findChild<QLineEdit *>();
        m_slider = m_scale->findChild<QwtSlider *>();
        ASSERT_NE(m_edit, nullptr);
        ASSERT_NE(m_slider, nullptr);
        m_changes = std::make_unique<QSignalSpy>(m_scale.get(), &LogarithmicDoubleScale::valueChanged);
    }

    // Types the text into the field as a user would and ends the edit with Enter.
    void type(const QString &text)
    {
        m_edit->setFocus();
        m_edit->selectAll();
        QTest::keyClick(m_edit, Qt::Key_Backspace);
        QTest::keyClicks(m_edit, text);
        QTest::keyClick(m_edit, Qt::Key_Return);
    }

    // Drags the handle to the horizontal position x of the slider. The events go to the slider
    // directly: a simulated cursor move does not reach an offscreen window.
    void drag(int x)
    {
        // The trough lies above the scale.
        const QPoint handle(m_slider->transform(m_slider->value()), 8);
        const QPoint to(x, handle.y());
        auto send = [this](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, m_slider->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(m_slider, &event);
        };
        send(QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    double step(int k) const { return m_minimum * std::pow(m_maximum / m_minimum, k / 1000.0); }

    double m_target = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    std::unique_ptr<LogarithmicDoubleScale> m_scale;
    QLineEdit *m_edit = nullptr;
    QwtSlider *m_slider = nullptr;
    std::unique_ptr<QSignalSpy> m_changes;
};

TEST_F(DurationScale, TypedValuesAreStoredShownAndAnnounced)
{
    struct Case
    {
        const char *typed;
        double stored;
        const char *shown;
    };
    // 2 ms reads with the single-precision prefix factor; the typed unit is not compared with "s".
    const Case cases[] = {
        {"2 ms", 2.0 * double(0.001f), "2.00ms"},
        {"5 mA", 5.0 * double(0.001f), "5.00ms"},
        {"30", 30.0, "30.00s"},
    };
    for (const Case &c : cases) {
        open(1.0);
        type(QString::fromLatin1(c.typed));
        EXPECT_NEAR(m_target, c.stored, c.stored * 1e-12) << c.typed;
        EXPECT_EQ(m_edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_NEAR(m_slider->value(), c.stored, c.stored * 1e-9) << c.typed;
        EXPECT_GE(m_changes->count(), 1) << c.typed;
    }
}

TEST_F(DurationScale, RefusedTextLeavesTargetAndSliderAndStillEmits)
{
    for (const char *typed : {"0", "-1", "abc"}) {
        open(2.0);
        const double before = m_target;
        const double sliderBefore = m_slider->value();
        type(QString::fromLatin1(typed));
        EXPECT_EQ(m_target, before) << typed;
        EXPECT_EQ(m_slider->value(), sliderBefore) << typed;
        EXPECT_EQ(m_edit->text(), QString::fromLatin1(typed)) << typed;
        EXPECT_EQ(m_changes->count(), 1) << typed;
    }
}

TEST_F(DurationScale, ValueAboveTheRangeIsStoredAsTypedWithTheSliderAtItsEnd)
{
    open(1.0);
    type(QStringLiteral("20 years"));
    EXPECT_NEAR(m_target, 20.0 * year, 20.0 * year * 1e-12);
    EXPECT_EQ(m_edit->text(), QStringLiteral("20.00 years"));
    EXPECT_DOUBLE_EQ(m_slider->value(), m_maximum);
}

// Leaving the field without editing it keeps the value exactly, not as its rounded text reads; an edited
// text is read, the locale's digit grouping as the field shows it included.
TEST_F(DurationScale, LeavingAnUneditedFieldKeepsTheValue)
{
    for (const double initial : {1.2345 * second, 1500.0}) {
        open(initial);
        m_edit->setFocus();
        emit m_edit->editingFinished();
        QTest::keyClick(m_edit, Qt::Key_Return);
        EXPECT_EQ(m_target, initial);
        EXPECT_EQ(m_changes->count(), 0);
        EXPECT_TRUE(m_edit->styleSheet().isEmpty());
    }
    EXPECT_EQ(m_edit->text(), QStringLiteral("1,500.00s"));
    type(QStringLiteral("1,234.50s"));
    EXPECT_EQ(m_target, 1234.5);
    EXPECT_EQ(m_edit->text(), QStringLiteral("1,234.50s"));
    EXPECT_TRUE(m_edit->styleSheet().isEmpty());
    EXPECT_EQ(m_changes->count(), 1);
}

TEST_F(DurationScale, SliderStepsLieEvenlyOnTheLogarithm)
{
    open(1.0);
    EXPECT_EQ(m_slider->totalSteps(), 1000u);

    // Dragging past either end stops at it.
    drag(-50);
    EXPECT_NEAR(m_target, step(0), step(0) * 1e-12);
    EXPECT_EQ(m_changes->count(), 1);
    drag(m_slider->width() + 50);
    EXPECT_NEAR(m_target, step(1000), step(1000) * 1e-12);
    EXPECT_EQ(m_changes->count(), 2);

    // One step and then half way, with the keys that move the handle by single steps.
    m_slider->setFocus();
    QTest::keyClick(m_slider, Qt::Key_Home);
    EXPECT_NEAR(m_target, step(0), step(0) * 1e-12);
    QTest::keyClick(m_slider, Qt::Key_Right);
    EXPECT_NEAR(m_target, step(1), step(1) * 1e-12);
    EXPECT_EQ(m_changes->count(), 4);
    for (int k = 2; k <= 500; ++k)
        QTest::keyClick(m_slider, Qt::Key_Right);
    EXPECT_NEAR(m_target, step(500), step(500) * 1e-12);
    EXPECT_EQ(m_changes->count(), 503);

    // Wherever the handle is dropped, it stands on one of the 1000 steps.
    drag(m_slider->width() / 3);
    const int k = int(std::lround(1000.0 * std::log(m_target / m_minimum) / std::log(m_maximum / m_minimum)));
    EXPECT_NEAR(m_target, step(k), step(k) * 1e-12) << k;
}

TEST_F(DurationScale, InitialZeroShowsZeroWithTheSliderAtItsLeftEnd)
{
    open(0.0);
    EXPECT_EQ(m_target, 0.0);
    EXPECT_EQ(m_edit->text(), QStringLiteral("0.00s"));
    EXPECT_DOUBLE_EQ(m_slider->value(), m_minimum);
}

TEST_F(DurationScale, InitialNegativeValueIsKeptAndShown)
{
    open(-1.0);
    EXPECT_EQ(m_target, -1.0);
    EXPECT_FALSE(std::isnan(m_target));
    EXPECT_EQ(m_edit->text(), SIValue(-1.0, QStringLiteral("s")).toString(2));
    EXPECT_DOUBLE_EQ(m_slider->value(), m_minimum);

    // Typing and dragging work as for any other value.
    type(QStringLiteral("3 s"));
    EXPECT_NEAR(m_target, 3.0, 3e-12);
    drag(-50);
    EXPECT_NEAR(m_target, m_minimum, m_minimum * 1e-12);
}

TEST_F(DurationScale, ScaleLabelsFollowThePrecision)
{
    open(1.0);
    const auto *draw = dynamic_cast<const SIScaleDraw *>(static_cast<const QwtSlider *>(m_slider)->scaleDraw());
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->label(0.001).text(), QStringLiteral("1.0ms"));
    m_scale->setScalePrecision(2);
    EXPECT_EQ(draw->label(0.001).text(), QStringLiteral("1.00ms"));
}

TEST_F(DurationScale, ControlsAreEnabledTogether)
{
    open(1.0);
    m_scale->setControlsEnabled(false);
    EXPECT_FALSE(m_edit->isEnabled());
    EXPECT_FALSE(m_slider->isEnabled());
    m_scale->setControlsEnabled(true);
    EXPECT_TRUE(m_edit->isEnabled());
    EXPECT_TRUE(m_slider->isEnabled());
}

} // namespace
