/*
 * Exercises Parameter and the ParameterHolder that creates it, mostly without an editor. A holder
 * builds the parameters through addBool, addInt or addEnum, the chained setters change them, and
 * the tests read the results back as QString, the form a value has whatever its type. Default and
 * options influence each other, so the order of the addOption and addOptionUnless calls decides
 * the outcome. The last two tests attach a ParameterWidget and destroy one side first, to show
 * that the survivor drops its pointer to the other.
 */
#include "settings_support.h"

#include "raduvore/logic/framework/parameter.h"
#include "raduvore/logic/framework/parameterwidget.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;

namespace {

// Keeps the order of the options, so one comparison covers both content and order.
QStringList optionValues(const Parameter *p)
{
    QStringList values;
    for (const ParameterOption &option : p->options())
        values << option.value;
    return values;
}

TEST(Parameter, BuildersSetTypeAndDecimalDefaults)
{
    ParameterHolder holder;
    Parameter *on = holder.addBool(QStringLiteral("on"), QStringLiteral("On"), true);
    Parameter *off = holder.addBool(QStringLiteral("off"), QStringLiteral("Off"), false);
    Parameter *negative = holder.addInt(QStringLiteral("n"), QStringLiteral("N"), -5);
    Parameter *zero = holder.addInt(QStringLiteral("z"), QStringLiteral("Z"), 0);
    // No option is added for this enum, yet the default stays cmuA: addEnum does not check it
    // against the option list.
    Parameter *choice = holder.addEnum(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("cmuA"));

    EXPECT_EQ(on->type(), QStringLiteral("bool"));
    EXPECT_EQ(on->value(), QStringLiteral("1"));
    EXPECT_EQ(off->value(), QStringLiteral("0"));
    EXPECT_EQ(negative->type(), QStringLiteral("int"));
    EXPECT_EQ(negative->value(), QStringLiteral("-5"));
    EXPECT_EQ(zero->value(), QStringLiteral("0"));
    EXPECT_EQ(choice->type(), QStringLiteral("enum"));
    EXPECT_EQ(choice->defaultValue(), QStringLiteral("cmuA"));
    EXPECT_TRUE(choice->options().isEmpty());

    // Pointers are compared here, so the holder must store the very objects it handed out, in the
    // order of the add calls.
    const QList<Parameter *> expected = {on, off, negative, zero, choice};
    EXPECT_EQ(holder.parameters(), expected);
}

TEST(Parameter, FreshParameterHasNullFieldsAndNoEditor)
{
    ParameterHolder holder;
    Parameter *p = holder.addInt(QStringLiteral("count"), QString(), 3);
    EXPECT_TRUE(p->label().isNull());
    EXPECT_TRUE(p->tooltip().isNull());
    EXPECT_TRUE(p->min().isNull());
    EXPECT_TRUE(p->max().isNull());
    EXPECT_TRUE(p->step().isNull());
    EXPECT_FALSE(p->notifies());
    EXPECT_EQ(p->widget(), nullptr);

    // Ending the chain at p itself shows that the setters hand back the same object and not a
    // copy.
    EXPECT_EQ(
        p->setMin(QStringLiteral("1"))->setMax(QStringLiteral("9"))->setTooltip(QStringLiteral("tip"))->setNotify(), p);
    EXPECT_EQ(p->min(), QStringLiteral("1"));
    EXPECT_EQ(p->max(), QStringLiteral("9"));
    EXPECT_EQ(p->tooltip(), QStringLiteral("tip"));
    EXPECT_TRUE(p->notifies());
}

TEST(Parameter, EmptyTextIsASetValueAndNullFallsBackToTheDefault)
{
    ParameterHolder holder;
    Parameter *p = holder.addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("modeA"));
    EXPECT_EQ(p->value(), QStringLiteral("modeA"));
    // QLatin1String("") converts to an empty but non-null QString, while QString() is null.
    // isEmpty() is true for both, so only isNull() tells a set empty text from an unset value.
    p->setValue(QLatin1String(""));
    EXPECT_TRUE(p->value().isEmpty());
    EXPECT_FALSE(p->value().isNull());
    p->setValue(QString());
    EXPECT_EQ(p->value(), QStringLiteral("modeA"));
    // With the value unset, value() follows the default of the moment, so modeB shows at once.
    p->setDefault(QStringLiteral("modeB"));
    EXPECT_EQ(p->value(), QStringLiteral("modeB"));
}

TEST(Parameter, ExcludedDefaultMovesToTheNextOfferedOption)
{
    ParameterHolder holder;
    Parameter *p = holder.addEnum(QStringLiteral("input"), QStringLiteral("Input"), QStringLiteral("ch0"));
    // True keeps the option out of the list, and since ch0 is also the default, the default is
    // emptied. The next offered option, ch1, fills the gap; ch2 then finds a default in place and
    // leaves it.
    p->addOptionUnless(true, QStringLiteral("ch0"), QStringLiteral("Channel 0"));
    EXPECT_TRUE(p->defaultValue().isEmpty());
    EXPECT_TRUE(p->options().isEmpty());
    p->addOptionUnless(false, QStringLiteral("ch1"), QStringLiteral("Channel 1"));
    EXPECT_EQ(p->defaultValue(), QStringLiteral("ch1"));
    p->addOptionUnless(false, QStringLiteral("ch2"), QStringLiteral("Channel 2"));
    EXPECT_EQ(p->defaultValue(), QStringLiteral("ch1"));
    EXPECT_EQ(optionValues(p), QStringList({QStringLiteral("ch1"), QStringLiteral("ch2")}));
    EXPECT_EQ(p->options().at(1).text, QStringLiteral("Channel 2"));
}

TEST(Parameter, ExcludedOptionOtherThanTheDefaultChangesNothing)
{
    ParameterHolder holder;
    Parameter *p = holder.addEnum(QStringLiteral("input"), QStringLiteral("Input"), QStringLiteral("ch0"));
    p->addOption(QStringLiteral("ch0"), QStringLiteral("Channel 0"));
    p->addOptionUnless(true, QStringLiteral("ch1"), QStringLiteral("Channel 1"));
    EXPECT_EQ(p->defaultValue(), QStringLiteral("ch0"));
    EXPECT_EQ(optionValues(p), QStringList({QStringLiteral("ch0")}));
}

TEST(Parameter, PlainOptionNeverFillsAnEmptyDefault)
{
    ParameterHolder holder;
    Parameter *p = holder.addEnum(QStringLiteral("input"), QStringLiteral("Input"), QStringLiteral("ch0"));
    p->addOptionUnless(true, QStringLiteral("ch0"), QStringLiteral("Channel 0"));
    // addOption only appends. Filling an emptied default is left to addOptionUnless, so ch1 is
    // listed here without becoming the default.
    p->addOption(QStringLiteral("ch1"), QStringLiteral("Channel 1"));
    EXPECT_TRUE(p->defaultValue().isEmpty());
    // The empty default is a set text: value() shows it, not a null.
    EXPECT_TRUE(p->value().isEmpty());
}

TEST(Parameter, EmptyDeclaredDefaultTakesTheFirstOfferedOption)
{
    ParameterHolder holder;
    // A null default counts as empty too: ch0 is excluded, ch3 is the first one offered and fills
    // it, ch4 comes too late.
    Parameter *p = holder.addEnum(QStringLiteral("input"), QStringLiteral("Input"), QString());
    p->addOptionUnless(true, QStringLiteral("ch0"), QStringLiteral("Channel 0"))
        ->addOptionUnless(false, QStringLiteral("ch3"), QStringLiteral("Channel 3"))
        ->addOptionUnless(false, QStringLiteral("ch4"), QStringLiteral("Channel 4"));
    EXPECT_EQ(p->defaultValue(), QStringLiteral("ch3"));
}

TEST(Parameter, HolderDeletesItsParametersAndLeavesTheirEditorsAlive)
{
    settings_support::part();
    auto holder = std::make_unique<ParameterHolder>();
    Parameter *p = holder->addBool(QStringLiteral("on"), QStringLiteral("On"), true);
    // The test owns the editor and setWidget() only registers it. If the Parameter deleted it as
    // well, the unique_ptr would free it a second time.
    std::unique_ptr<ParameterWidget> editor(ParameterWidget::create(p));
    p->setWidget(editor.get());
    EXPECT_EQ(p->widget(), editor.get());

    holder.reset();
    // The editor outlives its Parameter, drops it and no longer writes.
    EXPECT_EQ(editor->parameter(), nullptr);
    EXPECT_FALSE(editor->isEnabled());
}

TEST(Parameter, EditorThatDiesLeavesNoReferenceBehind)
{
    ParameterHolder holder;
    Parameter *p = holder.addBool(QStringLiteral("on"), QStringLiteral("On"), true);
    auto *editor = ParameterWidget::create(p);
    p->setWidget(editor);
    // Deleted behind the Parameter's back: p has to notice this itself, or widget() would return a
    // stale address.
    delete editor;
    EXPECT_EQ(p->widget(), nullptr);
}

} // namespace
