/*
 * Checks the editors that ParameterWidget::create builds for a Parameter: a check box, a combo box
 * or a spin box by type, or a lone label for a type it does not know. A test prepares the
 * parameter, makes the editor through the fixture and finds the Qt input with findChild. It then
 * compares both directions: what the input shows after creation or reloadParam(), and what an edit
 * writes back and announces through changed(Parameter*). Value, bounds and options are set before
 * editorFor(), since the editor takes them over when it is created. Creation alone must leave the
 * parameter's text as it is, even where the input shows something else.
 */
#include "settings_support.h"

#include "raduvore/logic/framework/parameter.h"
#include "raduvore/logic/framework/parameterwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;

namespace {

class ParameterWidgetTest : public testing::Test
{
protected:
    void SetUp() override { settings_support::part(); }

    // A widget for p, owned by the test.
    ParameterWidget *editorFor(Parameter *p)
    {
        // The vector holds owning pointers, so the raw pointer returned here stays valid when
        // further editors make the vector grow.
        m_editors.emplace_back(ParameterWidget::create(p));
        return m_editors.back().get();
    }

    // Parameters of type texts no builder writes.
    struct TypedHolder : ParameterHolder
    {
        using ParameterHolder::add;
    };

    // The Parameters the editor's changed(Parameter*) carries, in order.
    const QList<Parameter *> &record(ParameterWidget *editor)
    {
        // Each list sits on the heap because the lambda and the returned reference point at it;
        // lists stored directly in m_logs would move when another record() call makes it grow.
        m_logs.emplace_back(new QList<Parameter *>);
        QList<Parameter *> *log = m_logs.back().get();
        // The signal is overloaded, so qOverload has to pick the variant that carries the
        // Parameter.
        QObject::connect(editor, qOverload<Parameter *>(&ParameterWidget::changed),
                         [log](Parameter *p) { log->append(p); });
        return *log;
    }

    // Members are destroyed in reverse order: the editors go first, then the holders with the
    // parameters they show, and last the logs that a late signal could still append to. Keep
    // m_logs at the top and m_editors at the bottom.
    std::vector<std::unique_ptr<QList<Parameter *>>> m_logs;
    ParameterHolder m_holder;
    TypedHolder m_typed;
    std::vector<std::unique_ptr<ParameterWidget>> m_editors;
};

TEST_F(ParameterWidgetTest, BoolShowsCheckedOnlyForOneAndWritesOneOrZero)
{
    Parameter *p = m_holder.addBool(QStringLiteral("on"), QStringLiteral("On"), false);
    // Only the text 1 counts as checked, so "true" shows an unchecked box and stays stored until
    // an edit. The first click then checks the box and writes 1, the second writes 0, giving two
    // signals.
    p->setValue(QStringLiteral("true"));
    ParameterWidget *editor = editorFor(p);
    auto *box = editor->findChild<QCheckBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(p->value(), QStringLiteral("true"));

    const QList<Parameter *> &spy = record(editor);
    box->click();
    EXPECT_EQ(p->value(), QStringLiteral("1"));
    box->click();
    EXPECT_EQ(p->value(), QStringLiteral("0"));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0), p);

    p->setValue(QStringLiteral("1"));
    // The first editor was not reloaded after setValue(), so a second one is made to see how 1 is
    // shown at creation.
    EXPECT_TRUE(editorFor(p)->findChild<QCheckBox *>()->isChecked());
}

TEST_F(ParameterWidgetTest, EnumShowsTheMatchingOptionAndWritesItsValue)
{
    Parameter *p = m_holder.addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("modeA"))
                       ->addOption(QStringLiteral("modeA"), QStringLiteral("A"))
                       ->addOption(QStringLiteral("modeB"), QStringLiteral("B"))
                       ->addOption(QStringLiteral("modeC"), QString(QChar(0xB5)) + QStringLiteral("C"));
    p->setValue(QStringLiteral("modeC"));
    ParameterWidget *editor = editorFor(p);
    // The log is connected after the editor exists, so it covers only what happens from here on.
    const QList<Parameter *> &spy = record(editor);
    auto *combo = editor->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), QString(QChar(0xB5)) + QStringLiteral("C"));
    EXPECT_EQ(spy.size(), 0);

    // Setting the index from code counts as an edit, like a pick by the user. What is written is
    // the option's value modeB, not its text B.
    combo->setCurrentIndex(1);
    EXPECT_EQ(p->value(), QStringLiteral("modeB"));
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(ParameterWidgetTest, EnumWithUnmatchedValueShowsTheFirstOptionAndKeepsTheValue)
{
    Parameter *p = m_holder.addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("modeX"))
                       ->addOption(QStringLiteral("modeA"), QStringLiteral("A"))
                       ->addOption(QStringLiteral("modeB"), QStringLiteral("B"));
    ParameterWidget *editor = editorFor(p);
    // At creation an unknown value selects the first entry, so display and parameter differ: the
    // box shows A while modeX stays stored. A reload treats the same situation differently, as
    // ReloadOfAnUnmatchedChoiceFallsBackToTheDefault shows.
    EXPECT_EQ(editor->findChild<QComboBox *>()->currentIndex(), 0);
    EXPECT_EQ(p->value(), QStringLiteral("modeX"));
}

TEST_F(ParameterWidgetTest, EnumWithoutOptionsNeverWrites)
{
    Parameter *p = m_holder.addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("modeX"));
    ParameterWidget *editor = editorFor(p);
    const QList<Parameter *> &spy = record(editor);
    EXPECT_EQ(editor->findChild<QComboBox *>()->count(), 0);
    // With an empty combo box there is nothing to select, so a reload must neither signal nor
    // replace the stored modeX.
    editor->reloadParam();
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(p->value(), QStringLiteral("modeX"));
}

TEST_F(ParameterWidgetTest, IntAppliesBoundsAndShowsClampedWithoutWriting)
{
    Parameter *bounded = m_holder.addInt(QStringLiteral("a"), QStringLiteral("A"), 500)
                             ->setMin(QStringLiteral("1"))
                             ->setMax(QStringLiteral("1000"));
    Parameter *unbounded = m_holder.addInt(QStringLiteral("b"), QStringLiteral("B"), 500);
    EXPECT_EQ(editorFor(bounded)->findChild<QSpinBox *>()->value(), 500);
    auto *spin = editorFor(unbounded)->findChild<QSpinBox *>();
    // Without setMin and setMax the box keeps the QSpinBox range of 0 to 99, so 500 is shown as
    // 99. The parameter still holds 500, and only the edit to 42 overwrites it.
    EXPECT_EQ(spin->value(), 99);
    EXPECT_EQ(unbounded->value(), QStringLiteral("500"));

    spin->setValue(42);
    EXPECT_EQ(unbounded->value(), QStringLiteral("42"));
}

TEST_F(ParameterWidgetTest, FloatAppliesBoundsAndWritesTheShortestForm)
{
    Parameter *p =
        m_typed.add(QStringLiteral("gain"), QStringLiteral("Gain"), QStringLiteral("float"), QStringLiteral("1.5"))
            ->setMin(QStringLiteral("0.5"))
            ->setMax(QStringLiteral("10"));
    ParameterWidget *editor = editorFor(p);
    auto *spin = editor->findChild<QDoubleSpinBox *>();
    ASSERT_NE(spin, nullptr);
    EXPECT_DOUBLE_EQ(spin->minimum(), 0.5);
    EXPECT_DOUBLE_EQ(spin->maximum(), 10.0);
    EXPECT_DOUBLE_EQ(spin->value(), 1.5);
    spin->setValue(2.5);
    EXPECT_EQ(p->value(), QStringLiteral("2.5"));
    // The text is written without trailing zeros or a bare decimal point: 2.5 stays 2.5, but 2.0
    // becomes 2.
    spin->setValue(2.0);
    EXPECT_EQ(p->value(), QStringLiteral("2"));
}

TEST_F(ParameterWidgetTest, UnknownTypeShowsOnlyItsLabel)
{
    Parameter *p =
        m_typed.add(QStringLiteral("x"), QStringLiteral("Note"), QStringLiteral("text"), QStringLiteral("a"));
    ParameterWidget *editor = editorFor(p);
    // findChildren searches the whole subtree, so a count of 1 means the label is there and no
    // input beside it.
    EXPECT_EQ(editor->findChildren<QWidget *>().size(), 1);
    EXPECT_NE(editor->findChild<QLabel *>(), nullptr);
}

TEST_F(ParameterWidgetTest, NullLabelGivesTheInputAloneAndEmptyLabelStillALabel)
{
    Parameter *unlabelled = m_holder.addBool(QStringLiteral("a"), QString(), true);
    // Empty but not null, unlike the QString() above. Only a null label leaves the label out.
    Parameter *empty = m_holder.addBool(QStringLiteral("b"), QLatin1String(""), true);
    ParameterWidget *first = editorFor(unlabelled);
    ParameterWidget *second = editorFor(empty);
    EXPECT_EQ(first->findChild<QLabel *>(), nullptr);
    // Column 0 stretches only when a label exists: 0 without one, 1 even for an empty text. The
    // cast relies on the editor using a QGridLayout.
    EXPECT_EQ(static_cast<QGridLayout *>(first->layout())->columnStretch(0), 0);
    ASSERT_NE(second->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(static_cast<QGridLayout *>(second->layout())->columnStretch(0), 1);
}

TEST_F(ParameterWidgetTest, LabelAndTooltipShowNonAsciiText)
{
    // The micro sign is built from its code point, so the expected text does not depend on the
    // encoding of the source.
    const QString label = QStringLiteral("Delay (") + QChar(0xB5) + QStringLiteral("s)");
    Parameter *p = m_holder.addInt(QStringLiteral("delay"), label, 1)->setTooltip(QStringLiteral("Start-up delay"));
    ParameterWidget *editor = editorFor(p);
    EXPECT_EQ(editor->findChild<QLabel *>()->text(), label);
    EXPECT_EQ(editor->toolTip(), QStringLiteral("Start-up delay"));
    EXPECT_EQ(editor->whatsThis(), QStringLiteral("Start-up delay"));
}

TEST_F(ParameterWidgetTest, TypeIsComparedInAnyLetterCase)
{
    Parameter *p =
        m_typed.add(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("Enum"), QStringLiteral("a"))
            ->addOption(QStringLiteral("a"), QStringLiteral("A"));
    EXPECT_NE(editorFor(p)->findChild<QComboBox *>(), nullptr);
}

TEST_F(ParameterWidgetTest, ReloadShowsTheNewValueAndAnnouncesOnlyARealChange)
{
    Parameter *p = m_holder.addInt(QStringLiteral("n"), QStringLiteral("N"), 5)
                       ->setMin(QStringLiteral("0"))
                       ->setMax(QStringLiteral("10"));
    ParameterWidget *editor = editorFor(p);
    const QList<Parameter *> &spy = record(editor);
    p->setValue(QStringLiteral("7"));
    // The first reload moves the box from 5 to 7 and gives one signal. The second finds 7 already
    // shown, so the count stays at 1.
    editor->reloadParam();
    EXPECT_EQ(editor->findChild<QSpinBox *>()->value(), 7);
    EXPECT_EQ(spy.size(), 1);
    editor->reloadParam();
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(ParameterWidgetTest, ReloadOfAnUnmatchedChoiceFallsBackToTheDefault)
{
    Parameter *p = m_holder.addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("modeA"))
                       ->addOption(QStringLiteral("modeA"), QStringLiteral("A"))
                       ->addOption(QStringLiteral("modeB"), QStringLiteral("B"));
    p->setValue(QStringLiteral("modeB"));
    ParameterWidget *editor = editorFor(p);
    // No option matches modeZ, so the reload clears the selection (index -1) instead of showing
    // the first entry, and value() gives the default modeA again, neither modeZ nor the earlier
    // modeB.
    p->setValue(QStringLiteral("modeZ"));
    editor->reloadParam();
    EXPECT_EQ(editor->findChild<QComboBox *>()->currentIndex(), -1);
    EXPECT_TRUE(p->value() == QStringLiteral("modeA"));
}

} // namespace
