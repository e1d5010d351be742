// The LESENSE editor, its dependency rules and the lifetimes of the editor, the scene and the logic.

#include "lesense_fixture.h"

#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/mytabwidget.h"
#include "raduvore/widgets/packagegraphicsview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>

#include <memory>
#include <utility>
#include <vector>

using namespace chip_config;
using lesense_fixture::LesenseTest;

namespace {

// Global because a Qt message handler is a plain function pointer and can't carry any state of its
// own.
QStringList debugLines;

void recordDebug(QtMsgType, const QMessageLogContext &, const QString &text) { debugLines << text; }

void choose(Parameter *p, const QString &value)
{
    // The assertions here return from this helper only; the calling test runs on with the failure
    // recorded.
    auto *combo = p->widget()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr) << p->name().toStdString();
    // The search goes by the item's data, which is the option's value, and not by the text shown.
    // A value must therefore match exactly, including a trailing blank.
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    // Qt signals a change only when the index differs, so choosing the option already selected
    // triggers nothing.
    combo->setCurrentIndex(index);
}

void tick(Parameter *p, bool on)
{
    auto *box = p->widget()->findChild<QCheckBox *>();
    ASSERT_NE(box, nullptr) << p->name().toStdString();
    // As with the combo box, toggled is emitted only if the state really changes.
    box->setChecked(on);
}

// Sets the editor of p as a user would: a choice by value, a check box by "1"/"0", a number.
void edit(Parameter *p, const QString &value)
{
    // The type of the setting decides which kind of child widget is looked up. For a bool, any
    // text other than "1" clears the box.
    if (p->type() == QLatin1String("enum"))
        choose(p, value);
    else if (p->type() == QLatin1String("bool"))
        tick(p, value == QLatin1String("1"));
    else
        p->widget()->findChild<QSpinBox *>()->setValue(value.toInt());
}

// The waveform path of a drawn diagram.
QPainterPath wavesOf(QGraphicsScene *scene)
{
    const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    // A finished diagram has five items, the third of which in stacking order is the waveform
    // path. With any other number the result is an empty path, so a test that compares paths
    // should first make sure that one is not empty.
    return items.size() == 5 ? static_cast<QGraphicsPathItem *>(items[2])->path() : QPainterPath();
}

// Needs a bool setting whose editor has been built, since neither the widget nor the check box is
// tested for null.
bool checked(Parameter *p) { return p->widget()->findChild<QCheckBox *>()->isChecked(); }

QList<ParameterWidget *> editorsOf(QWidget *w)
{
    // Without the direct-children option a group would also report the editors on tab pages nested
    // inside it, such as the pin tabs in the alternative excitation group.
    return w->findChildren<ParameterWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<Parameter *> parametersOf(QWidget *w)
{
    QList<Parameter *> list;
    // Follows the order of the child widgets, so comparing the list with an expected one checks
    // the order of the editors as well as their presence.
    for (ParameterWidget *editor : editorsOf(w))
        list << editor->parameter();
    return list;
}

class LesenseEditor : public LesenseTest
{
protected:
    void build() { m_editor.reset(buildEditor()); }
    QGridLayout *grid() { return qobject_cast<QGridLayout *>(m_editor->layout()); }
    MyTabWidget *channelTabs() { return m_editor->findChild<MyTabWidget *>(); }
    QGroupBox *box(int row, int column)
    {
        // An empty cell gives a null item, and a cell holding something other than a group box
        // gives null from the cast. Both come back as nullptr.
        QLayoutItem *item = grid()->itemAtPosition(row, column);
        return item ? qobject_cast<QGroupBox *>(item->widget()) : nullptr;
    }
    // Google Test runs TearDown before it destroys the fixture's members. A test that doesn't
    // reset the editor thus deletes the logic first, and the editor has to survive that.
    std::unique_ptr<QWidget> m_editor;
};

TEST_F(LesenseEditor, LaysOutGroupsTabsAndTimingViewOnOneGrid)
{
    build();
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->contentsMargins(), QMargins(0, 0, 0, 0));
    const char *titles[] = {"Core configuration", "Peripheral configuration", "Decoder configuration"};
    for (int column = 0; column < 3; ++column) {
        ASSERT_NE(box(0, column), nullptr) << column;
        EXPECT_EQ(box(0, column)->title(), QLatin1String(titles[column]));
    }
    LesenseLogic *l = logic();
    // The lists compare pointers, not names. The three groups hold 17, 11 and 13 settings, and the
    // mapping in the pin group makes up the 42 core settings.
    EXPECT_EQ(parametersOf(box(0, 0)),
              QList<Parameter *>({l->m_scanStart, l->m_pcTop, l->m_pcPresc, l->m_prsSel, l->m_scanConfSel,
                                  l->m_invACMP0, l->m_invACMP1, l->m_dualSample, l->m_storeScanRes, l->m_bufOverWr,
                                  l->m_bufTrigLevel, l->m_wakeupOnDMA, l->m_biasMode, l->m_debugRun, l->m_startDelay,
                                  l->m_lfPresc, l->m_auxPresc}));
    EXPECT_EQ(parametersOf(box(0, 1)),
              QList<Parameter *>({l->m_dacCh0Data, l->m_dacCh0ConvMode, l->m_dacCh0OutMode, l->m_dacCh1Data,
                                  l->m_dacCh1ConvMode, l->m_dacCh1OutMode, l->m_dacPresc, l->m_dacRef, l->m_acmp0Mode,
                                  l->m_acmp1Mode, l->m_warmupMode}));
    EXPECT_EQ(parametersOf(box(0, 2)),
              QList<Parameter *>({l->m_decInput, l->m_prsChSel0, l->m_prsChSel1, l->m_prsChSel2, l->m_prsChSel3,
                                  l->m_initState, l->m_chkState, l->m_intMap, l->m_hystPRS0, l->m_hystPRS1,
                                  l->m_hystPRS2, l->m_hystIRQ, l->m_prsCount}));

    ASSERT_NE(grid()->itemAtPosition(0, 3), nullptr);
    EXPECT_EQ(grid()->itemAtPosition(0, 3)->widget(), channelTabs());

    int row, column, rowSpan, columnSpan;
    auto *view = m_editor->findChild<PackageGraphicsView *>();
    ASSERT_NE(view, nullptr);
    // The view sits in row 1 and spans columns 0 to 2, under the three groups, while column 3 of
    // that row is left to the pin group.
    grid()->getItemPosition(grid()->indexOf(view), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::make_tuple(row, column, rowSpan, columnSpan), std::make_tuple(1, 0, 1, 3));
    EXPECT_EQ(view->scene(), l->getTimingScene());
    EXPECT_EQ(view->sceneRect(), QRectF(0, 0, 640, 200));
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    EXPECT_TRUE(view->isInteractive());
    EXPECT_TRUE(view->renderHints().testFlag(QPainter::Antialiasing));
    EXPECT_TRUE(view->renderHints().testFlag(QPainter::TextAntialiasing));
    // Equal minimum and maximum sizes mean that the view has a fixed size and the layout can't
    // stretch it.
    EXPECT_EQ(view->minimumSize(), view->maximumSize());

    QGroupBox *altEx = box(1, 3);
    ASSERT_NE(altEx, nullptr);
    EXPECT_EQ(altEx->title(), QStringLiteral("Alternative excitation pins"));
    EXPECT_EQ(parametersOf(altEx), QList<Parameter *>({l->m_altExMap}));
    auto *pinTabs = altEx->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pinTabs, nullptr);
    ASSERT_EQ(pinTabs->count(), 8);
    for (int p = 0; p < 8; ++p) {
        // Only the first tab spells out the word; the others show the bare number.
        EXPECT_EQ(pinTabs->tabText(p), p == 0 ? QStringLiteral("Pin 0") : QString::number(p));
        EXPECT_EQ(parametersOf(pinTabs->widget(p)),
                  QList<Parameter *>({l->getAltExParams()[size_t(p)][0], l->getAltExParams()[size_t(p)][1]}));
    }
}

TEST_F(LesenseEditor, ChannelTabsCarryTheEnableCheckBoxAndEighteenEditors)
{
    build();
    MyTabWidget *tabs = channelTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 16);
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(tabs->tabText(n), n == 0 ? QStringLiteral("Channel 0") : QString::number(n));
        const auto &record = logic()->getChannelParams()[size_t(n)];
        // Starts at the second entry because the first, the enable setting, has its check box on
        // the tab itself. That leaves 18 of the 19 settings for the page.
        EXPECT_EQ(parametersOf(tabs->widget(n)), QList<Parameter *>(record.begin() + 1, record.end()));
        QWidget *button = tabs->tabBar()->tabButton(n, QTabBar::LeftSide);
        EXPECT_EQ(button, record[0]->widget());
        ASSERT_NE(button, nullptr);
        // The label is cleared for the tab, where the tab text already names the channel, so the
        // editor must not contain a QLabel either.
        EXPECT_TRUE(record[0]->label().isNull());
        EXPECT_EQ(button->findChild<QLabel *>(), nullptr);
        // Without stored values only channel 0 is on and uses its own configuration.
        EXPECT_EQ(checked(record[0]), n == 0);
        EXPECT_EQ(checked(record[1]), n == 0);
    }
    // Channel 0 has no previous channel to copy from, so its flag can't be changed by the user.
    EXPECT_FALSE(channel(0, LesenseLogic::ChConfOwn)->widget()->isEnabled());
    // A logic without an editor starts these flags at 1 for all channels. Building the editor is
    // what turns them to 0 on channels 1 to 15 when nothing is stored.
    EXPECT_EQ(channel(1, LesenseLogic::EnaScanCh)->value(), QStringLiteral("0"));
    EXPECT_EQ(channel(15, LesenseLogic::ChConfOwn)->value(), QStringLiteral("0"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(logic()->getCurrentChannel(), 0);
}

TEST_F(LesenseEditor, StoredOnesStillShowTickedAndEverySettingHasAnEditor)
{
    store("ch5.enaScanCh", "1");
    store("ch5.chConfOwn", "1");
    debugLines.clear();
    // The handler is process-wide, so it is installed around the build alone and the previous one
    // is put back before any check can print.
    QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    build();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(debugLines.join(QLatin1Char('\n')).contains(QStringLiteral("Parameter is not used in the GUI")))
        << debugLines.join(QLatin1Char('\n')).toStdString();
    for (Parameter *p : logic()->parameters())
        EXPECT_NE(p->widget(), nullptr) << p->name().toStdString();
    EXPECT_TRUE(checked(channel(5, LesenseLogic::EnaScanCh)));
    EXPECT_TRUE(checked(channel(5, LesenseLogic::ChConfOwn)));
    // The neighbour shows that the stored values affect channel 5 only.
    EXPECT_FALSE(checked(channel(6, LesenseLogic::EnaScanCh)));
}

TEST_F(LesenseEditor, ChoosingAChoiceStoresItsValueWithTheTrailingBlank)
{
    build();
    // The blank at the end belongs to the option's value. It has to pass unchanged from the combo
    // box into the stored configuration, because a trimmed value would match no option.
    choose(logic()->m_bufTrigLevel, QStringLiteral("lesenseBufTrigFull "));
    EXPECT_EQ(m_config->getCustomValue("bufTrigLevel"), "lesenseBufTrigFull ");
    EXPECT_EQ(logic()->m_bufTrigLevel->widget()->findChild<QComboBox *>()->currentText(),
              QStringLiteral("Result buffer full"));
}

TEST_F(LesenseEditor, ChoosingATabSelectsItsChannel)
{
    // Channel 7 gets an excitation time of 20 instead of the default 4, since otherwise its
    // waveform would equal that of channel 0 and the comparison would show nothing.
    store("ch7.exTime", "20");
    build();
    const QPainterPath channel0 = wavesOf(logic()->getTimingScene());
    channelTabs()->setCurrentIndex(7);
    EXPECT_EQ(logic()->getCurrentChannel(), 7);
    EXPECT_NE(wavesOf(logic()->getTimingScene()), channel0);
    channelTabs()->setCurrentIndex(0);
    EXPECT_EQ(wavesOf(logic()->getTimingScene()), channel0);
}

TEST_F(LesenseEditor, BuiltTwiceTheSecondEditorStoresAndTheFirstSceneIsGone)
{
    build();
    // A QPointer turns null when its object is deleted, so it can be tested afterwards where a
    // plain pointer would dangle.
    QPointer<QGraphicsScene> first = logic()->getTimingScene();
    // Moves the selection away from 0, so that the check further down can tell a reset by the
    // second build from a selection that never changed.
    channelTabs()->setCurrentIndex(7);
    ASSERT_EQ(logic()->getCurrentChannel(), 7);

    std::unique_ptr<QWidget> second(buildEditor());
    EXPECT_TRUE(first.isNull());
    QPointer<QGraphicsScene> scene = logic()->getTimingScene();
    ASSERT_FALSE(scene.isNull());
    EXPECT_EQ(second->findChild<PackageGraphicsView *>()->scene(), scene.data());
    EXPECT_EQ(logic()->getCurrentChannel(), 0);
    // The first editor's view lets go of the deleted scene.
    EXPECT_EQ(m_editor->findChild<PackageGraphicsView *>()->scene(), nullptr);
    // Renders the first editor although its view has no scene any more; this has to work without
    // touching the deleted one.
    m_editor->grab();

    // A setting refers to one widget at a time, and after the second build that is the widget in
    // the second editor.
    EXPECT_TRUE(second->isAncestorOf(logic()->m_pcTop->widget()));
    logic()->m_pcTop->widget()->findChild<QSpinBox *>()->setValue(17);
    EXPECT_EQ(m_config->getCustomValue("pcTop"), "17");

    // The second editor is still alive here, which shows that the scene goes with the logic and
    // not with the view that displays it.
    dropLogic();
    EXPECT_TRUE(scene.isNull());
}

TEST_F(LesenseEditor, GeneratesAfterTheEditorIsGone)
{
    build();
    // Channel 1 is off after a build without stored values, so its call in the code can only come
    // from this tick. Channel 2 is left alone for contrast.
    tick(channel(1, LesenseLogic::EnaScanCh), true);
    // Code generation has to take its values from the settings, as their widgets are gone from
    // here on.
    m_editor.reset();
    const QString text = code();
    EXPECT_TRUE(text.contains(QStringLiteral("  LESENSE_ChannelConfig(&chInit, 1);\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("  LESENSE_ChannelConfig(&chInit, 2);\n")));
}

TEST_F(LesenseEditor, LogicDestroyedWhileItsSceneIsShown)
{
    build();
    // Shown first, so that the logic is deleted under a visible window and not just under a widget
    // that was never displayed.
    m_editor->show();
    auto *view = m_editor->findChild<PackageGraphicsView *>();
    QPointer<QGraphicsScene> scene = logic()->getTimingScene();
    dropLogic();
    EXPECT_TRUE(scene.isNull());
    EXPECT_EQ(view->scene(), nullptr);
    EXPECT_FALSE(m_editor->grab().isNull());
    // Editors whose settings are gone ignore the user.
    for (QCheckBox *box : m_editor->findChildren<QCheckBox *>())
        box->toggle();
    // Changing the value from code also reaches disabled boxes. A box already at its maximum, such
    // as the counter top at 255, stays there and signals nothing.
    for (QSpinBox *spin : m_editor->findChildren<QSpinBox *>())
        spin->setValue(spin->value() + 1);
    m_editor.reset();
}

// Dependencies.

struct Expect
{
    const char *key;
    bool enabled;
};

class LesenseRules : public LesenseEditor
{
protected:
    // Both overloads need build() to have run, because the enabled state is read from the
    // setting's widget.
    bool enabled(const QString &key) { return param(key)->widget()->isEnabled(); }
    bool enabled(int n, LesenseLogic::ChannelSetting s) { return channel(n, s)->widget()->isEnabled(); }
};

TEST_F(LesenseRules, FirstPassWithDefaults)
{
    build();
    for (const char *key : {"pcTop", "pcPresc", "bufOverWr", "bufTrigLevel", "wakeupOnDMA"})
        EXPECT_TRUE(enabled(QLatin1String(key))) << key;
    // These depend on choices that are not made by default: the scan starts on counter overflow,
    // and the decoder takes its input from its register.
    for (const char *key : {"prsSel", "prsChSel0", "prsChSel1", "prsChSel2", "prsChSel3"})
        EXPECT_FALSE(enabled(QLatin1String(key))) << key;
    const QString help = QStringLiteral("VDD scaling factor of the negative input of the ACMP (0-63)");
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(channel(n, LesenseLogic::AcmpThres)->widget()->toolTip(), help);
        EXPECT_EQ(channel(n, LesenseLogic::AcmpThres)->widget()->whatsThis(), help);
        EXPECT_TRUE(enabled(n, LesenseLogic::EnaScanCh));
        // The loop begins after the enable setting, which is usable on every channel. Channel 0
        // has everything enabled except the counter threshold, as it samples by ACMP, and its
        // own-configuration flag. The other channels copy, so that flag is the one thing enabled
        // among theirs.
        for (int s = LesenseLogic::ChConfOwn; s <= LesenseLogic::CompMode; ++s) {
            const auto setting = LesenseLogic::ChannelSetting(s);
            const bool expected = n == 0 ? setting != LesenseLogic::CntThres && setting != LesenseLogic::ChConfOwn
                                         : setting == LesenseLogic::ChConfOwn;
            EXPECT_EQ(enabled(n, setting), expected) << channel(n, setting)->name().toStdString();
        }
    }
    for (int p = 0; p < 8; ++p) {
        // Entry 1 of a pin is the excite-on-all-channels switch, which is disabled under the
        // default ACMP mapping. The idle setting in entry 0 stays usable with either mapping.
        EXPECT_FALSE(logic()->getAltExParams()[size_t(p)][1]->widget()->isEnabled());
        EXPECT_TRUE(logic()->getAltExParams()[size_t(p)][0]->widget()->isEnabled());
    }
}

struct Rule
{
    const char *name;
    // Edits applied in order, "key=value".
    std::vector<const char *> edits;
    // Checked once, after the last edit, so a rule with two edits tests the state they lead to and
    // not the one in between.
    std::vector<Expect> expected;
};

void PrintTo(const Rule &r, std::ostream *out) { *out << r.name; }

class LesenseRule : public LesenseRules, public testing::WithParamInterface<Rule>
{};

TEST_P(LesenseRule, EnablesItsTargets)
{
    // Channel 3 uses its own configuration and channel 4 keeps copying, so the table can try the
    // same edit on both kinds of page.
    store("ch3.chConfOwn", "1");
    build();
    for (const char *editText : GetParam().edits) {
        const QString e = QString::fromLatin1(editText);
        // Splits at the first equals sign: "ch3.chConfOwn=0" gives the key "ch3.chConfOwn" and the
        // value "0".
        const int at = e.indexOf(QLatin1Char('='));
        edit(param(e.left(at)), e.mid(at + 1));
        // The edit is stored before the rule runs, and the rule changes no value.
        EXPECT_EQ(QString::fromLatin1(m_config->getCustomValue(e.left(at).toStdString()).c_str()), e.mid(at + 1));
    }
    for (const Expect &x : GetParam().expected)
        EXPECT_EQ(enabled(QLatin1String(x.key)), x.enabled) << x.key;
}

// The rule's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores. The counter threshold rows show two conditions joined: the page must be channel
// 0 or use its own configuration, and the sample mode must be Counter. Channel 4 set to Counter
// while copying still has it disabled.
INSTANTIATE_TEST_SUITE_P(
    Table, LesenseRule,
    testing::Values(
        Rule{"ScanStartManual",
             {"scanStart=lesenseScanStartOneShot"},
             {{"pcTop", false}, {"pcPresc", false}, {"prsSel", false}}},
        Rule{"ScanStartPrs",
             {"scanStart=lesenseScanStartPRS"},
             {{"pcTop", false}, {"pcPresc", false}, {"prsSel", true}}},
        Rule{"ScanStartBackToCounter",
             {"scanStart=lesenseScanStartPRS", "scanStart=lesenseScanStartPeriodic"},
             {{"pcTop", true}, {"pcPresc", true}, {"prsSel", false}}},
        Rule{"DecoderInputPrs",
             {"decInput=lesenseDecInputPRS"},
             {{"prsChSel0", true}, {"prsChSel1", true}, {"prsChSel2", true}, {"prsChSel3", true}, {"initState", true}}},
        Rule{"StoreScanResultsOff",
             {"storeScanRes=0"},
             {{"bufOverWr", false}, {"bufTrigLevel", false}, {"wakeupOnDMA", false}, {"debugRun", true}}},
        Rule{"AltExMappingAltex",
             {"altExMap=lesenseAltExMapALTEX"},
             {{"altEx0.alwaysEx", true},
              {"altEx7.alwaysEx", true},
              {"altEx0.idleConf", true},
              {"altEx7.idleConf", true}}},
        Rule{"AltExMappingBackToAcmp",
             {"altExMap=lesenseAltExMapALTEX", "altExMap=lesenseAltExMapACMP"},
             {{"altEx0.alwaysEx", false}, {"altEx7.alwaysEx", false}, {"altEx3.idleConf", true}}},
        Rule{"CounterModeOnAnOwnPage", {"ch3.sampleMode=lesenseSampleModeCounter"}, {{"ch3.cntThres", true}}},
        Rule{"CounterModeOnACopyingPage", {"ch4.sampleMode=lesenseSampleModeCounter"}, {{"ch4.cntThres", false}}},
        Rule{"AcmpModeAgain",
             {"ch3.sampleMode=lesenseSampleModeCounter", "ch3.sampleMode=lesenseSampleModeACMP"},
             {{"ch3.cntThres", false}}},
        Rule{"OwnConfigurationCleared",
             {"ch3.sampleMode=lesenseSampleModeCounter", "ch3.chConfOwn=0"},
             {{"ch3.enaInt", false},
              {"ch3.cntThres", false},
              {"ch3.compMode", false},
              {"ch3.chConfOwn", true},
              {"ch3.enaScanCh", true}}},
        Rule{"OwnConfigurationTickedWithAcmpSampling",
             {"ch4.chConfOwn=1"},
             {{"ch4.enaInt", true}, {"ch4.exTime", true}, {"ch4.compMode", true}, {"ch4.cntThres", false}}},
        Rule{"OwnConfigurationTickedWithCounterSampling",
             {"ch4.sampleMode=lesenseSampleModeCounter", "ch4.chConfOwn=1"},
             {{"ch4.enaInt", true}, {"ch4.cntThres", true}}},
        Rule{"ChannelZeroStaysEnabled", {"ch0.sampleMode=lesenseSampleModeCounter"}, {{"ch0.cntThres", true}}}),
    [](const testing::TestParamInfo<Rule> &paramInfo) { return paramInfo.param.name; });

TEST_F(LesenseRules, DacDataControlSetsTheHelpTextOfItsEightChannels)
{
    build();
    // DAC channel 1 governs channels 8 to 15, so only their help text may change here; DAC channel
    // 0 governs the lower eight.
    choose(logic()->m_dacCh1Data, QStringLiteral("lesenseACMPThres"));
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(channel(n, LesenseLogic::AcmpThres)->widget()->toolTip(),
                  n < 8 ? QStringLiteral("VDD scaling factor of the negative input of the ACMP (0-63)")
                        : QStringLiteral("DAC input data (0-4095)"))
            << n;
        // Only the help text depends on the data control. The range stays 0 to 4095 even where the
        // text speaks of 0 to 63.
        EXPECT_EQ(channel(n, LesenseLogic::AcmpThres)->widget()->findChild<QSpinBox *>()->maximum(), 4095);
    }
    choose(logic()->m_dacCh0Data, QStringLiteral("lesenseACMPThres"));
    EXPECT_EQ(channel(0, LesenseLogic::AcmpThres)->widget()->whatsThis(), QStringLiteral("DAC input data (0-4095)"));
}

TEST_F(LesenseRules, StoredCounterModeOnACopyingPageLeavesTheCounterThresholdDisabled)
{
    // Counter mode alone would enable the threshold, but the page copies its configuration, and
    // that takes precedence in the first pass as well.
    store("ch6.sampleMode", "lesenseSampleModeCounter");
    build();
    EXPECT_EQ(channel(6, LesenseLogic::ChConfOwn)->value(), QStringLiteral("0"));
    EXPECT_FALSE(enabled(6, LesenseLogic::CntThres));
    EXPECT_FALSE(enabled(6, LesenseLogic::SampleMode));
    EXPECT_TRUE(enabled(6, LesenseLogic::ChConfOwn));
}

TEST_F(LesenseRules, StoredCopyFlagOnChannelZeroKeepsItsPageEditable)
{
    // On any other channel a stored 0 would disable the page. Channel 0 shows the box unticked but
    // keeps its settings editable.
    store("ch0.chConfOwn", "0");
    build();
    EXPECT_FALSE(checked(channel(0, LesenseLogic::ChConfOwn)));
    EXPECT_FALSE(enabled(0, LesenseLogic::ChConfOwn));
    EXPECT_TRUE(enabled(0, LesenseLogic::ExTime));
}

TEST_F(LesenseRules, ATimingEditRedrawsTheSelectedChannel)
{
    store("ch2.exTime", "30");
    build();
    channelTabs()->setCurrentIndex(2);
    // The same scene is used after the edit: a redraw replaces its items and does not make a new
    // scene.
    QGraphicsScene *scene = logic()->getTimingScene();
    const QPainterPath waves = wavesOf(scene);
    ASSERT_FALSE(waves.isEmpty());
    // Gone once the diagram is drawn again.
    scene->addLine(0, 0, 1, 1);
    // The edit is made on channel 5 while channel 2 is selected. It must trigger a redraw, yet the
    // waveform must remain that of channel 2. The added line makes six items, so a count of five
    // proves the redraw.
    edit(channel(5, LesenseLogic::ExTime), QStringLiteral("9"));
    EXPECT_EQ(scene->items().size(), 5);
    EXPECT_EQ(wavesOf(scene), waves);
    EXPECT_EQ(logic()->getCurrentChannel(), 2);
}

} // namespace
