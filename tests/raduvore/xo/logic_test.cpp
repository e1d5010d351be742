// The LFXO and HFXO module logic: its panel, what the panel stores and computes, the code it puts
// into the clock section, and the stored values it meets without a panel.

#include "groupbox.h"
#include "settings_support.h"

#include "pictures.h"
#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/codegen/clockcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/customsettingdouble.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/xo/customlogicxo.h"
#include "raduvore/xo/customlogicxowidget.h"
#include "raduvore/xo/oscillatorconfig.h"
#include "util/exceptions.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace chip_config;

namespace {

// The tail that the setting's code text carries after its last line break; it shows up as a line
// of blanks in the generated code.
const std::string eightBlanks(8, ' ');
const std::string lfxo70 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_70PCENT;";
const std::string lfxo100 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_100PCENT;";
const std::string hfxo100 = "CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_HFXOBOOST_MASK) | CMU_CTRL_HFXOBOOST_100PCENT;";
// Printed between the setup comment and the statement when the calculation finds the configuration
// unsafe.
const std::string noteLines = "  /* Note: This configuration is potentially unsafe. */\n"
                              "  /* Examine your crystal settings. */\n";

// The oscillator block as the clock section prints it, one level into the init function.
std::string block(const char *module, const std::string &statement, bool unsafe = false)
{
    // The code text starts with a line break and ends in eight blanks. Printed one level in, it
    // becomes a line of two blanks, the statement indented by two, and a line of ten blanks, so
    // the whitespace here must match exactly.
    return "  /* " + std::string(module) + " setup */\n" + (unsafe ? noteLines : std::string()) + "  \n  " + statement +
           "\n  " + eightBlanks + "\n";
}

std::string printed(const CCode *code) { return settings_support::printed(code, 1); }

// Every calculation in order with the C1 and C2 it ran with, and the store's "esr" at that moment,
// between the delegate's notifications.
class Recorder : public settings_support::RecordingDelegate
{
public:
    // Call this after the logic exists and before the steps whose runs are to be counted. The
    // recorder must outlive the calculation, because the connected function writes to it.
    void watch(CustomLogicXO *logic)
    {
        OscillatorConfig *calculation = logic->getOscillatorConfig();
        QObject::connect(calculation, &OscillatorConfig::calculationComplete, [this, calculation, logic] {
            // Runs go into the same list as the delegate's own notifications, so a test can
            // compare the order of storing and calculating in one go.
            m_notifications.append(
                QStringLiteral("calculation C1=%1 C2=%2").arg(calculation->c1()).arg(calculation->c2()));
            const auto &store = logic->getModuleConfig()->getCustomKeyValueStore();
            const auto esr = store.find("esr");
            // An empty string stands for a key that is not in the store, so the three lists keep
            // one entry per run.
            m_esrAtCalculation.append(esr == store.end() ? QString() : QString::fromStdString(esr->second));
            m_conclusions.append(calculation->conclusion());
        });
    }
    // Picks the runs out of the mixed list by their text; the delegate's entries, such as
    // customValueChanged, do not contain that word.
    QStringList calculations() const { return m_notifications.filter(QStringLiteral("calculation")); }

    // Entry n of this list and of the conclusions belongs to run n. They are cleared separately
    // from the notifications when a test starts counting afresh.
    QStringList m_esrAtCalculation;
    QStringList m_conclusions;
};

class XoLogic : public testing::Test
{
protected:
    // The expected editor texts use a decimal point, as in 50.00 Ohm. The default locale is set
    // before the first widget exists, since widgets take it up when they are created.
    static void SetUpTestSuite() { QLocale::setDefault(QLocale::c()); }

    void SetUp() override { m_project.reset(settings_support::newProject()); }

    ModuleConfig *config(const char *module) { return m_project->getModuleConfig(module); }
    // Call before make when the logic is to meet the values as stored ones from a saved project;
    // later calls would test something else.
    void store(const char *module, const std::map<std::string, std::string> &values)
    {
        for (const auto &entry : values)
            config(module)->setCustomValue(entry.first, entry.second);
    }
    const ModuleConfig::KeyValueStore &stored(const char *module) { return config(module)->getCustomKeyValueStore(); }

    // A logic watched from its creation on; calculations while it is made are not recorded.
    CustomLogicXO *make(const char *module)
    {
        // Replaces an earlier logic, if any. The recorder is passed as the delegate from the
        // start, while the calculation can be watched only once the constructor has created it.
        m_logic = std::make_unique<CustomLogicXO>(&m_recorder, config(module));
        m_recorder.watch(m_logic.get());
        return m_logic.get();
    }
    // The fixture owns the panel. The new one is created before the old one is deleted, as the
    // argument is evaluated first.
    void buildPanel() { m_panel.reset(m_logic->createWidget()); }

    // Finds a setting by its id. An unknown id is reported as a failure and gives null, which the
    // callers use at once, so ask for ids the module has: revision exists for LFXO but not for
    // HFXO.
    CustomSetting *setting(const std::string &id)
    {
        for (CustomSetting *s : m_logic->getSettings()) {
            if (s->id() == id)
                return s;
        }
        ADD_FAILURE() << "no setting " << id;
        return nullptr;
    }
    // The cast is unchecked. It fits the six number settings and needs a built panel, for the
    // widget belongs to it; revision is a combo box and has its own helper.
    QDoubleSpinBox *spinBox(const std::string &id) { return static_cast<QDoubleSpinBox *>(setting(id)->widget()); }
    QComboBox *revisionBox() { return static_cast<QComboBox *>(setting("revision")->widget()); }
    // Keeps the order of the settings, which the tests compare as well as the set of ids.
    std::vector<std::string> ids()
    {
        std::vector<std::string> result;
        for (CustomSetting *s : m_logic->getSettings())
            result.push_back(s->id());
        return result;
    }
    // Both labels are found by their grid cell, so moving a row in the panel means changing these
    // positions too.
    QLabel *loadCapacitanceLabel() { return labelAt(QStringLiteral("Circuit characteristics"), 3, 1); }
    QLabel *conclusionLabel() { return labelAt(QStringLiteral("Result"), 1, 0); }

    QGroupBox *group(const QString &title) { return zktest::groupBox(m_panel.get(), title); }
    // Gives null for an unknown title and for an empty cell, which lets a test check that
    // something is absent.
    QWidget *widgetAt(const QString &title, int row, int column)
    {
        QGroupBox *box = group(title);
        if (!box)
            return nullptr;
        QLayoutItem *item = static_cast<QGridLayout *>(box->layout())->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    }
    QLabel *labelAt(const QString &title, int row, int column)
    {
        // The cast gives null both for a missing widget and for one that is not a label, so one
        // null check covers both.
        return qobject_cast<QLabel *>(widgetAt(title, row, column));
    }
    std::string code() { return printed(m_logic->generateCode()); }
    // Turns the outcome into text that can be compared: the exception's message, or "no error".
    // Other exception types are not caught and fail the test.
    std::string generationError()
    {
        try {
            m_logic->generateCode();
        } catch (const util::IllegalStateException &e) {
            return e.what();
        }
        return "no error";
    }

    // Members are destroyed in reverse order: first the panel, then the logic, then the recorder
    // it notifies, and last the project that holds its module configuration. Reordering them would
    // leave the logic with dangling pointers during its destruction.
    std::unique_ptr<ChipConfig> m_project;
    Recorder m_recorder;
    std::unique_ptr<CustomLogicXO> m_logic;
    std::unique_ptr<QWidget> m_panel;
};

// The main grid's widget at row 1 (the revision group or nothing) and the group titles below it.
TEST_F(XoLogic, HfxoPanelHasNoRevisionChoice)
{
    make("HFXO");
    buildPanel();
    auto *grid = static_cast<QGridLayout *>(m_panel->layout());
    // The row is left empty rather than closed up, so the three groups below keep rows 2 to 4 for
    // both modules.
    EXPECT_EQ(grid->itemAtPosition(1, 0), nullptr);
    EXPECT_EQ(group(QStringLiteral("UVK32 Settings")), nullptr);
    EXPECT_EQ(ids(), (std::vector<std::string>{"freq", "esr", "c0", "parasitic", "c1", "c2"}));
    // An edit writes to the store, and even then no revision key may appear for a module that
    // offers no such choice.
    spinBox("freq")->setValue(16000000);
    EXPECT_EQ(stored("HFXO").count("revision"), 0u);
    EXPECT_EQ(static_cast<QGroupBox *>(grid->itemAtPosition(2, 0)->widget())->title(),
              QStringLiteral("Crystal characteristics"));
    EXPECT_EQ(static_cast<QGroupBox *>(grid->itemAtPosition(3, 0)->widget())->title(),
              QStringLiteral("Circuit characteristics"));
    EXPECT_EQ(static_cast<QGroupBox *>(grid->itemAtPosition(4, 0)->widget())->title(), QStringLiteral("Result"));
    EXPECT_EQ(grid->columnStretch(0), 1);
    int row, column, rowSpan, columnSpan;
    // The span can be read just through this call, which fills all four numbers.
    grid->getItemPosition(grid->indexOf(group(QStringLiteral("Result"))), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(columnSpan, 2);
    zktest::savePicture(m_panel.get(), QStringLiteral("xo/hfxo_panel"));
}

TEST_F(XoLogic, LfxoPanelOffersTheRevisionsWithTheDefaultSelected)
{
    make("LFXO");
    buildPanel();
    auto *grid = static_cast<QGridLayout *>(m_panel->layout());
    // Checked first, because the next line uses the item.
    ASSERT_NE(grid->itemAtPosition(1, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), group(QStringLiteral("UVK32 Settings")));
    EXPECT_EQ(ids(), (std::vector<std::string>{"revision", "freq", "esr", "c0", "parasitic", "c1", "c2"}));
    QComboBox *box = revisionBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("C"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("D"));
    // The preselected revision is the second entry, not the first, so it comes from the default
    // and not from the box's usual start at index 0.
    EXPECT_EQ(box->currentText(), QStringLiteral("D"));
    EXPECT_EQ(labelAt(QStringLiteral("UVK32 Settings"), 0, 0)->text(), QStringLiteral("Chip Revision:"));
    EXPECT_EQ(widgetAt(QStringLiteral("UVK32 Settings"), 0, 1), box);
    zktest::savePicture(m_panel.get(), QStringLiteral("xo/lfxo_panel"));

    // Moving from D to C is a real change: it must reach both the store and the calculation.
    box->setCurrentIndex(0);
    EXPECT_EQ(stored("LFXO").at("revision"), "C");
    EXPECT_EQ(m_logic->getOscillatorConfig()->revision(), QStringLiteral("C"));
}

// One labelled line of the panel: the group and grid row it stands in, its label, the setting
// behind it and the tooltip, which is empty where there is none.
struct Row
{
    const char *group;
    int row;
    const char *label;
    const char *id;
    QString tooltip;
};

TEST_F(XoLogic, RowsStandWithTheirLabelsAndTooltips)
{
    // Row numbers count within each group, so they start again at 0 for the circuit group. LFXO is
    // used, but these rows do not include the revision.
    const Row rows[] = {
        {"Crystal characteristics", 0, "Oscillation Frequency", "freq", QString()},
        {"Crystal characteristics", 1, "Equivalent Series Resistance in crystal (ESR<sub>Max</sub>)", "esr", QString()},
        {"Crystal characteristics", 2, "Shunt Capacitance (C<sub>0</sub>)", "c0",
         QStringLiteral("The value that is suggested for C<sub>0</sub> is typical for most X-tals. This might not be "
                        "true for your specific X-tal, so please verify what the real specified value is for your "
                        "crystal and then overwrite the value.")},
        {"Circuit characteristics", 0, "Estimated parasitic capacitance (PCB and pins) C<sub>Para</sub>", "parasitic",
         QStringLiteral("This value is per trace/pin. If you are unsure, use the default value.")},
        {"Circuit characteristics", 1, "Load Capacitor C<sub>L1</sub>", "c1", QString()},
        {"Circuit characteristics", 2, "Load Capacitor C<sub>L2</sub>", "c2", QString()},
    };
    make("LFXO");
    buildPanel();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const QString title = QLatin1String(r.group);
        QLabel *label = labelAt(title, r.row, 0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QLatin1String(r.label));
        // Ties the label to its editor: the widget beside it must be the very one that belongs to
        // the setting with that id.
        EXPECT_EQ(widgetAt(title, r.row, 1), setting(r.id)->widget());
        EXPECT_EQ(label->toolTip(), r.tooltip);
        // The tooltip belongs to the label alone; the editor must stay without one.
        EXPECT_EQ(setting(r.id)->widget()->toolTip(), QString());
    }
    EXPECT_EQ(labelAt(QStringLiteral("Circuit characteristics"), 3, 0)->text(),
              QStringLiteral("Calculated C<sub>L</sub>"));
    EXPECT_NE(loadCapacitanceLabel(), nullptr);
    ASSERT_NE(conclusionLabel(), nullptr);
    EXPECT_TRUE(conclusionLabel()->wordWrap());
    // The search is recursive, so this also rules out a group box nested in another one.
    for (QGroupBox *box : m_panel->findChildren<QGroupBox *>())
        EXPECT_EQ(box->parentWidget(), m_panel.get());
}

// What a new panel must show and store for one module. The editor texts follow the order of the
// ids listed in the test, without the revision; startC1C2 has the capacitors with the parasitic
// capacitance already added.
struct FirstPanel
{
    const char *module;
    std::vector<const char *> editorTexts;
    const char *loadCapacitance;
    const char *startC1C2;
    ModuleConfig::KeyValueStore stored;
};

// Lets the test framework print the module name for a parameter instead of its raw bytes.
void PrintTo(const FirstPanel &c, std::ostream *out) { *out << c.module; }

class FirstPanelWithNothingStored : public XoLogic, public testing::WithParamInterface<FirstPanel>
{};

// For LFXO the editors show 20 pF and 5 pF parasitic, so the calculation runs with 20 + 5 = 25 on
// both sides and the load is 25 * 25 / 50 = 12.5 pF. For HFXO it is 15 + 5 = 20 and 20 * 20 / 40 =
// 10 pF.
TEST_P(FirstPanelWithNothingStored, ShowsTheCalculationsValuesAndStoresThemAll)
{
    const FirstPanel &c = GetParam();
    make(c.module);
    buildPanel();
    const char *const numberIds[] = {"freq", "esr", "c0", "parasitic", "c1", "c2"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(spinBox(numberIds[i])->text(), QLatin1String(c.editorTexts[i])) << numberIds[i];
    EXPECT_EQ(loadCapacitanceLabel()->text(), QLatin1String(c.loadCapacitance));
    const QString run = QStringLiteral("calculation ") + QLatin1String(c.startC1C2);
    // Building the panel costs two runs, and both already have the final values, so no half-set
    // state is calculated on the way.
    EXPECT_EQ(m_recorder.calculations(), (QStringList{run, run}));
    // Both runs come before the restore stores each setting and tells the delegate.
    EXPECT_EQ(m_recorder.m_notifications.indexOf(QStringLiteral("customValueChanged")), 2);
    // One notification per stored setting: six for HFXO, and seven for LFXO because of its
    // revision.
    EXPECT_EQ(m_recorder.m_valueChanges, int(c.stored.size()));
    EXPECT_EQ(stored(c.module), c.stored);
    EXPECT_EQ(conclusionLabel()->text(), m_logic->getOscillatorConfig()->conclusion());
}

// The module name becomes part of the test name, which must consist of plain letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Modules, FirstPanelWithNothingStored,
    testing::Values(
        FirstPanel{"HFXO",
                   {"32000000.00 Hz", "50.00 Ohm", "1.00 pF", "5.00 pF", "15.00 pF", "15.00 pF"},
                   "10 pF",
                   "C1=20 C2=20",
                   {{"freq", "32000000"}, {"esr", "50"}, {"c0", "1"}, {"parasitic", "5"}, {"c1", "15"}, {"c2", "15"}}},
        FirstPanel{"LFXO",
                   {"32768.00 Hz", "50000.00 Ohm", "5.00 pF", "5.00 pF", "20.00 pF", "20.00 pF"},
                   "12.5 pF",
                   "C1=25 C2=25",
                   {{"revision", "D"},
                    {"freq", "32768"},
                    {"esr", "50000"},
                    {"c0", "5"},
                    {"parasitic", "5"},
                    {"c1", "20"},
                    {"c2", "20"}}}),
    [](const testing::TestParamInfo<FirstPanel> &paramInfo) { return std::string(paramInfo.param.module); });

// One edit gives two runs. C2 moves first, so the first run still has C1 = 20 + 5 = 25 beside C2 =
// 20 + 0 = 20; the second has 20 on both sides and a load of 20 * 20 / 40 = 10 pF.
TEST_F(XoLogic, ParasiticCapacitanceChangesC2BeforeC1)
{
    make("LFXO");
    buildPanel();
    // Drops what building the panel recorded, so the list holds the effects of the edit alone.
    m_recorder.m_notifications.clear();
    spinBox("parasitic")->setValue(0);
    EXPECT_EQ(m_recorder.m_notifications,
              (QStringList{"customValueChanged", "calculation C1=25 C2=20", "calculation C1=20 C2=20"}));
    EXPECT_EQ(loadCapacitanceLabel()->text(), QStringLiteral("10 pF"));
    EXPECT_EQ(stored("LFXO").at("parasitic"), "0");
}

// The calculation gets 45 + 5 = 50 and 95 + 5 = 100. The load is 50 * 100 / 150 = 33.33, shown
// with one decimal.
TEST_F(XoLogic, LoadCapacitorsAddTheParasiticCapacitance)
{
    make("LFXO");
    buildPanel();
    spinBox("c1")->setValue(45);
    spinBox("c2")->setValue(95);
    EXPECT_EQ(m_logic->getOscillatorConfig()->c1(), 50);
    EXPECT_EQ(m_logic->getOscillatorConfig()->c2(), 100);
    EXPECT_EQ(loadCapacitanceLabel()->text(), QStringLiteral("33.3 pF"));
}

TEST_F(XoLogic, AnEditIsStoredBeforeItIsCalculatedAndTheConclusionFollowsEveryRun)
{
    make("LFXO");
    buildPanel();
    m_recorder.m_notifications.clear();
    m_recorder.m_esrAtCalculation.clear();
    m_recorder.m_conclusions.clear();
    spinBox("esr")->setValue(200000);
    EXPECT_EQ(m_recorder.m_notifications, (QStringList{"customValueChanged", "calculation C1=25 C2=25"}));
    // The store already held the new text while the run was reported, so a listener that reads the
    // store during a calculation sees the edit.
    EXPECT_EQ(m_recorder.m_esrAtCalculation, QStringList{"200000"});
    ASSERT_EQ(m_recorder.m_conclusions.size(), 1);
    // Just the start is compared, which fixes the colour and the verdict but leaves the details
    // after it free.
    EXPECT_TRUE(
        m_recorder.m_conclusions[0].startsWith(QStringLiteral("<font color=\"red\">This configuration is not safe.")))
        << m_recorder.m_conclusions[0].toStdString();
    EXPECT_EQ(conclusionLabel()->text(), m_recorder.m_conclusions[0]);
    zktest::savePicture(m_panel.get(), QStringLiteral("xo/lfxo_panel_unsafe"));

    // Going back to the initial resistance has to bring back the green verdict, so the label does
    // not stick at the worst result.
    spinBox("esr")->setValue(50000);
    EXPECT_TRUE(conclusionLabel()->text().startsWith(QStringLiteral("<font color=\"green\">Your oscillator should")));
}

// Two runs is also the count with nothing stored, so restoring an equal value must not start a
// third.
TEST_F(XoLogic, StoredValueEqualToTheInitialOneCostsNoCalculation)
{
    store("LFXO", {{"freq", "32768"}});
    make("LFXO");
    buildPanel();
    EXPECT_EQ(m_recorder.calculations().size(), 2);
    EXPECT_EQ(stored("LFXO").at("freq"), "32768");
}

// The settings' part comes first and prints nothing here, so the whole output equals the
// calculation's block. Both parts must be present, as the checks index into the children.
TEST_F(XoLogic, LogicWithoutPanelGivesTheSettingsCodeThenTheCalculationsCode)
{
    make("LFXO");
    CCode *code = m_logic->generateCode();
    auto *container = dynamic_cast<CCodeContainer *>(code);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->m_children.size(), 2u);
    EXPECT_EQ(printed(container->m_children[0]), "");
    EXPECT_EQ(printed(container->m_children[1]), block("LFXO", lfxo70));
    EXPECT_EQ(printed(code), block("LFXO", lfxo70));
    // Generating code reads defaults without writing them back, so a project that is merely
    // generated does not change.
    EXPECT_TRUE(stored("LFXO").empty());
}

// Goes through the whole clock generator instead of the logic alone, so it also covers how the
// generator reaches the logic of each enabled module.
TEST_F(XoLogic, ClockSectionPutsEachBlockAheadOfItsOscillatorsEnableText)
{
    config("HFXO")->setEnabled(true);
    config("LFXO")->setEnabled(true);
    CCodeContainer *section = ClockCodeGenerator().generate(m_project.get());
    const std::string text = printed(section);
    ASSERT_FALSE(section->m_children.empty());
    EXPECT_EQ(printed(section->m_children[0]), block("HFXO", hfxo100));
    // Position 0 means the section starts with the HFXO block, followed directly by its enable
    // comment. The LFXO block may stand anywhere, as long as its own enable comment follows at
    // once.
    EXPECT_EQ(text.find(block("HFXO", hfxo100) + "  /* Enable HFXO as high frequency clock"), 0u) << text;
    EXPECT_NE(text.find(block("LFXO", lfxo70) + "  /* Enable LE clock and LFXO oscillator */\n"), std::string::npos)
        << text;

    // The same project is generated again, so the setup blocks have to vanish with the enabled
    // flags and not linger from the first run.
    config("HFXO")->setEnabled(false);
    config("LFXO")->setEnabled(false);
    const std::string without = printed(ClockCodeGenerator().generate(m_project.get()));
    EXPECT_EQ(without.find("setup */"), std::string::npos) << without;
}

// Generated code is garbage collected, while the logic and the panel are owned by ordinary
// pointers. The parts of the code must stay reachable through full collections, and the result
// must not depend on widgets that are gone.
TEST_F(XoLogic, CodeSurvivesCollectionsAndThePanel)
{
    store("LFXO", {{"esr", "200000"}});
    make("LFXO");
    buildPanel();
    CCode *first = m_logic->generateCode();
    // Several full collections give unreachable objects a chance to be reclaimed before the first
    // result is printed.
    for (int i = 0; i < 3; ++i)
        GC_gcollect();
    const std::string expected = block("LFXO", lfxo70, true);
    EXPECT_EQ(printed(first), expected);
    EXPECT_EQ(code(), expected);
    // After this the editors no longer exist, yet the stored resistance must still give the unsafe
    // block.
    m_panel.reset();
    EXPECT_EQ(code(), expected);
}

// The stored values reach the calculation whether or not a panel was built.
class StoredValues : public XoLogic, public testing::WithParamInterface<bool>
{
protected:
    bool withPanel() const { return GetParam(); }
    // Store the values before calling this: creation reads them, and the panel, where one is
    // wanted, restores them afterwards.
    void open(const char *module)
    {
        make(module);
        if (withPanel())
            buildPanel();
    }
};

// With the default of 5 pF the code picks the 70 percent boost; 0.5 pF moves the choice to 100
// percent, so the output shows that the stored value was used.
TEST_P(StoredValues, ShuntCapacitanceChoosesTheDriveSetting)
{
    store("LFXO", {{"c0", "0.5"}});
    open("LFXO");
    EXPECT_EQ(code(), block("LFXO", lfxo100));
    EXPECT_EQ(m_logic->getOscillatorConfig()->c0(), 0.5);
}

// The statement stays the one for 70 percent; the higher resistance shows up as the two note lines
// alone.
TEST_P(StoredValues, SeriesResistanceDecidesTheVerdict)
{
    store("LFXO", {{"esr", "200000"}});
    open("LFXO");
    EXPECT_EQ(code(), block("LFXO", lfxo70, true));
}

// The sum of 12.345 and 2 is 14.345, but 14.35 is expected: the value counts with two decimals, as
// in the editor, even when no panel was built. The other side is a plain 30 + 2 = 32.
TEST_P(StoredValues, LoadCapacitorsWithTheParasiticOneReachTheCalculation)
{
    store("HFXO", {{"c1", "12.345"}, {"c2", "30"}, {"parasitic", "2"}});
    open("HFXO");
    EXPECT_DOUBLE_EQ(m_logic->getOscillatorConfig()->c1(), 14.35);
    EXPECT_DOUBLE_EQ(m_logic->getOscillatorConfig()->c2(), 32);
}

// An untouched panel fills in all seven keys of LFXO. Without one, the store keeps exactly the
// single key it had, even after code was generated.
TEST_P(StoredValues, NoKeyIsEnteredWithoutAPanel)
{
    store("LFXO", {{"esr", "60000"}});
    open("LFXO");
    m_logic->generateCode();
    if (withPanel()) {
        EXPECT_EQ(stored("LFXO").size(), 7u);
    } else {
        EXPECT_EQ(stored("LFXO"), (ModuleConfig::KeyValueStore{{"esr", "60000"}}));
    }
}

// A frequency of 0 is calculated as 1, but the stored text stays 0. Neither opening nor closing a
// panel may write the clamped number back, since the user has not edited it.
TEST_P(StoredValues, NumberOutsideItsRangeIsClampedAndKept)
{
    store("LFXO", {{"freq", "0"}});
    open("LFXO");
    EXPECT_EQ(m_logic->getOscillatorConfig()->frequency(), 1);
    EXPECT_EQ(stored("LFXO").at("freq"), "0");
    EXPECT_NO_THROW(m_logic->generateCode());
    m_panel.reset();
    EXPECT_EQ(stored("LFXO").at("freq"), "0");
}

// A stored revision has no meaning for HFXO: the calculation keeps C and generation raises no
// error, although B is not what it uses.
TEST_P(StoredValues, RevisionOfAnHfxoIsIgnored)
{
    store("HFXO", {{"revision", "B"}});
    open("HFXO");
    EXPECT_EQ(code(), block("HFXO", hfxo100));
    EXPECT_EQ(m_logic->getOscillatorConfig()->revision(), QStringLiteral("C"));
}

// With both sides at zero the load formula C1 * C2 / (C1 + C2) would be zero divided by zero, so
// the label must show 0 pF and not the text for an undefined number.
TEST_P(StoredValues, NoCapacitanceAtAllGivesZeroPicofarads)
{
    store("LFXO", {{"c1", "0"}, {"c2", "0"}, {"parasitic", "0"}});
    open("LFXO");
    EXPECT_EQ(m_logic->getOscillatorConfig()->c1(), 0);
    EXPECT_EQ(m_logic->getOscillatorConfig()->c2(), 0);
    if (withPanel()) {
        EXPECT_EQ(loadCapacitanceLabel()->text(), QStringLiteral("0 pF"));
    }
}

// A stored text that cannot be used, with the full message generation must stop with. The name
// becomes part of the test's name.
struct UnusableText
{
    const char *name;
    const char *module;
    ModuleConfig::KeyValueStore values;
    const char *error;
};

void PrintTo(const UnusableText &c, std::ostream *out) { *out << c.name; }

// Pairs each text with both panel choices, so a parameter is a tuple of the case and the flag.
class UnusableStoredText : public XoLogic, public testing::WithParamInterface<std::tuple<UnusableText, bool>>
{};

// The text stays stored and stops generation; the other stored values are in force.
TEST_P(UnusableStoredText, IsKeptAndNamedUntilTheUserEditsIt)
{
    const UnusableText &c = std::get<0>(GetParam());
    const bool withPanel = std::get<1>(GetParam());
    for (const auto &entry : c.values)
        config(c.module)->setCustomValue(entry.first, entry.second);
    // A usable value is stored beside the bad one, to show that one unreadable text does not throw
    // away the rest.
    config(c.module)->setCustomValue("esr", "200000");
    make(c.module);
    // Taken before the panel exists, for comparison: building the panel must not change the
    // frequency in force, even when the stored frequency is the unreadable text.
    const double frequency = m_logic->getOscillatorConfig()->frequency();
    EXPECT_EQ(m_logic->getOscillatorConfig()->esr(), 200000);
    EXPECT_EQ(generationError(), c.error);
    if (withPanel) {
        buildPanel();
        EXPECT_EQ(spinBox("esr")->text(), QStringLiteral("200000.00 Ohm"));
        EXPECT_EQ(generationError(), c.error);
        EXPECT_EQ(m_logic->getOscillatorConfig()->frequency(), frequency);
        // Closing the panel must not store what its editors show, or the unreadable text would be
        // overwritten and the error would silently end.
        m_panel.reset();
    }
    for (const auto &entry : c.values)
        EXPECT_EQ(stored(c.module).at(entry.first), entry.second);
    EXPECT_EQ(generationError(), c.error);
}

// The text nan is worth its own case because common number parsers accept it. In the last case c2
// is listed first, yet the message is about the revision.
const UnusableText unusableTexts[] = {
    {"RevisionX",
     "LFXO",
     {{"revision", "X"}},
     "IllegalStateException: Did not find an enum value with id X in enum revision"},
    {"FrequencyWithUnit",
     "LFXO",
     {{"freq", "32768 Hz"}},
     "IllegalStateException: The stored value 32768 Hz of freq is not a number"},
    {"NotANumber", "HFXO", {{"c0", "nan"}}, "IllegalStateException: The stored value nan of c0 is not a number"},
    // The first in the panel's order is named.
    {"TwoOfThem",
     "LFXO",
     {{"c2", "x"}, {"revision", "A"}},
     "IllegalStateException: Did not find an enum value with id A in enum revision"},
};

// Four texts with and without a panel give eight tests, with names such as RevisionXWithPanel.
INSTANTIATE_TEST_SUITE_P(Texts, UnusableStoredText, testing::Combine(testing::ValuesIn(unusableTexts), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<UnusableText, bool>> &paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).name) +
                                    (std::get<1>(paramInfo.param) ? "WithPanel" : "WithoutPanel");
                         });

TEST_F(XoLogic, PickingARevisionEndsTheStoredOnesError)
{
    store("LFXO", {{"revision", "X"}, {"c0", "0.5"}});
    make("LFXO");
    buildPanel();
    // The text X matches neither C nor D, so the box shows no selection instead of pretending that
    // a revision was chosen.
    EXPECT_EQ(revisionBox()->currentIndex(), -1);
    EXPECT_EQ(spinBox("c0")->text(), QStringLiteral("0.50 pF"));
    // The calculation kept its revision and took the other values.
    EXPECT_EQ(m_logic->getOscillatorConfig()->revision(), QStringLiteral("D"));
    EXPECT_EQ(m_logic->getOscillatorConfig()->c0(), 0.5);
    // and goes on calculating every edit.
    const int runs = m_recorder.calculations().size();
    spinBox("esr")->setValue(1000000);
    EXPECT_EQ(m_recorder.calculations().size(), runs + 1);
    EXPECT_TRUE(conclusionLabel()->text().startsWith(QStringLiteral("<font color=\"red\">")));
    // Editing another setting leaves the bad revision text in the store; just a choice in the
    // revision box replaces it.
    EXPECT_EQ(stored("LFXO").at("revision"), "X");
    revisionBox()->setCurrentIndex(0);
    EXPECT_EQ(stored("LFXO").at("revision"), "C");
    EXPECT_EQ(m_logic->getOscillatorConfig()->revision(), QStringLiteral("C"));
    EXPECT_EQ(generationError(), "no error");
}

// The editor falls back to the initial 32768 while the store keeps the text with its unit. The
// number typed has to differ from the one displayed to count as a change.
TEST_F(XoLogic, TypingAFrequencyEndsTheStoredOnesError)
{
    store("LFXO", {{"freq", "32768 Hz"}});
    make("LFXO");
    buildPanel();
    EXPECT_EQ(spinBox("freq")->text(), QStringLiteral("32768.00 Hz"));
    spinBox("freq")->setValue(32000);
    EXPECT_EQ(stored("LFXO").at("freq"), "32000");
    EXPECT_EQ(m_logic->getOscillatorConfig()->frequency(), 32000);
    EXPECT_EQ(code(), block("LFXO", lfxo70));
}

// The logic has one set of settings at a time. A second panel brings new ones, and the first panel
// is disabled and no longer reaches the calculation.
TEST_F(XoLogic, PanelAskedForAgainReplacesTheSettingsOfTheFirst)
{
    make("LFXO");
    buildPanel();
    // Moved out of the fixture first, since building the next panel would otherwise delete it.
    std::unique_ptr<QWidget> first = std::move(m_panel);
    QDoubleSpinBox *oldFrequency = static_cast<QDoubleSpinBox *>(first->findChildren<QDoubleSpinBox *>().at(0));
    buildPanel();
    EXPECT_EQ(ids(), (std::vector<std::string>{"revision", "freq", "esr", "c0", "parasitic", "c1", "c2"}));
    EXPECT_FALSE(first->isEnabled());
    // An edit made through the old editor is without effect: the frequency stays at 32768 until
    // the new panel's editor changes it.
    oldFrequency->setValue(40000);
    EXPECT_EQ(m_logic->getOscillatorConfig()->frequency(), 32768);
    spinBox("freq")->setValue(40000);
    EXPECT_EQ(m_logic->getOscillatorConfig()->frequency(), 40000);
    // Destroys the logic while both panels still exist. The edit that follows would crash if an
    // old editor still called into the logic or its calculation.
    m_logic.reset();
    // The first panel outlives the logic and its calculation without harm.
    first->findChildren<QDoubleSpinBox *>().at(4)->setValue(1);
}

// Runs each StoredValues test twice; the flag decides whether open builds a panel.
INSTANTIATE_TEST_SUITE_P(PanelOrNot, StoredValues, testing::Bool(), [](const testing::TestParamInfo<bool> &paramInfo) {
    return std::string(paramInfo.param ? "AfterAnUntouchedPanel" : "WithoutPanel");
});

// The same module configuration gives the same logic again, and the later call's delegate replaces
// the null one given first. The other module gets a logic of its own.
TEST_F(XoLogic, RegistryKeepsOneLogicPerOscillatorModule)
{
    CustomLogic *lfxo = customLogicFor(nullptr, config("LFXO"));
    ASSERT_NE(dynamic_cast<CustomLogicXO *>(lfxo), nullptr);
    EXPECT_EQ(customLogicFor(&m_recorder, config("LFXO")), lfxo);
    EXPECT_EQ(lfxo->getDelegate(), &m_recorder);
    EXPECT_NE(customLogicFor(nullptr, config("HFXO")), lfxo);
}

} // namespace
