// The OPAMP logic as the registry hands it out: settings, editor, presets, the schematic's colours,
// the DAC0 lock and the body of its setup function.

#include "dac_opamp_support.h"

#include "pictures.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/opamplogic.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDomElement>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace chip_config;
using namespace dac_opamp_support;

namespace {

// Indexed by op-amp number.
const char *const opampNames[] = {"OPAMP0", "OPAMP1", "OPAMP2"};

// green() reports in this order, so lists compared with its result have to be in it as well.
const char *const switchIds[] = {"possel-pospad", "possel-nextout", "possel-restap", "negsel-ug",     "negsel-restap",
                                 "negsel-negpad", "resmux-nextout", "resmux-pospad", "resmux-negpad", "resmux-vss"};

// Gives each test a new project of the part with DAC0 and three op-amps. The helpers ask the
// registry again on each call instead of keeping pointers. That works only because repeated calls
// for a module of one project lead to the same logic: after editor(), p() must find the parameters
// whose widgets are on the panel.
class OpampTest : public testing::Test
{
protected:
    void SetUp() override { open(); }
    // Replaces the project but not the panel, so a test that opens again with a panel showing has
    // to reset m_widget first.
    void open(const char *partName = bpPart) { m_project.reset(newProject(partName)); }
    ModuleConfig *config(const char *module)
    {
        // After m_project.reset() the next lookup begins a new project of the default part;
        // nothing of the old one returns.
        if (!m_project)
            open();
        return m_project->getModuleConfig(module);
    }
    ModuleConfig *dac() { return config("DAC0"); }
    LogicAdaptor *adaptor(int n = 0)
    {
        if (!m_project)
            open();
        return adaptorOf(m_project.get(), opampNames[n], &m_delegate);
    }
    OpampLogic *logic(int n = 0) { return static_cast<OpampLogic *>(adaptor(n)->getLogic()); }
    Parameter *p(const char *name, int n = 0) { return parameter(logic(n), name); }
    QString body(int n = 0) { return logic(n)->generateCode(); }
    QWidget *editor(int n = 0)
    {
        // The new panel is built before the old one is deleted, because the argument is evaluated
        // first. The logic therefore has to cope with an old panel going away after its successor
        // has taken over.
        m_widget.reset(adaptor(n)->createWidget());
        return m_widget.get();
    }
    // The setting editors inside the group contain combo boxes too. The preset box is the one
    // directly on the panel, hence the search without descending; with none there the result is
    // null.
    QComboBox *presets() { return m_widget->findChildren<QComboBox *>(QString(), Qt::FindDirectChildrenOnly).value(0); }
    QPushButton *loadButton() { return m_widget->findChild<QPushButton *>(); }
    QGroupBox *settingsGroup() { return m_widget->findChild<QGroupBox *>(); }
    // The style of a drawing element of the amplifier's schematic.
    QString style(const char *id, int n = 0)
    {
        // There may be no drawing to read, and the marker returned then matches neither style that
        // green() accepts. An id that no path carries gives a null string, which fails there in
        // the same way.
        QDomDocument *document = logic(n)->getDiagram().getDocument();
        if (!document)
            return QStringLiteral("<no drawing>");
        QString found;
        QDomNodeList paths = document->elementsByTagName(QStringLiteral("path"));
        for (int i = 0; i < paths.count(); ++i) {
            const QDomElement e = paths.at(i).toElement();
            if (e.attribute(QStringLiteral("id")) == QLatin1String(id))
                found = e.attribute(QStringLiteral("style"));
        }
        return found;
    }
    // The ids of the switches drawn green.
    QStringList green(int n = 0)
    {
        QStringList ids;
        for (const char *id : switchIds) {
            const QString s = style(id, n);
            // A switch must have exactly one of two styles. Anything else is a failure, including
            // the #00ff00 the drawing has in its resource, so a path the logic never touched
            // cannot pass as unselected.
            if (s == QLatin1String("fill:green;fill-opacity:1;stroke:none"))
                ids << QLatin1String(id);
            else {
                EXPECT_EQ(s, QLatin1String("fill:none;fill-opacity:1;stroke:none")) << id;
            }
        }
        return ids;
    }
    void loadPreset(const char *key)
    {
        // A preset that is not offered stops the helper before the press, so the button cannot
        // load whichever preset was current.
        const int index = presets()->findData(QLatin1String(key));
        ASSERT_GE(index, 0) << key;
        presets()->setCurrentIndex(index);
        // Loads when pressed down, before any release.
        QTest::mousePress(loadButton(), Qt::LeftButton);
        QTest::mouseRelease(loadButton(), Qt::LeftButton);
    }

    // Members are destroyed in reverse order: the panel, then the delegate the logic reports to,
    // then the project.
    std::unique_ptr<ChipConfig> m_project;
    NullDelegate m_delegate;
    std::unique_ptr<QWidget> m_widget;
};

// The expected settings in declaration order, with the options as pairs of value and label. Only
// the output options depend on the op-amp. The flag after the tooltip is true for posSel, negSel
// and resInMux, the same three settings that recolour the schematic.
std::vector<SettingRow> settingRows(int n)
{
    std::vector<const char *> outModes = {"opaOutModeDisable", "Disabled", "opaOutModeMain", "Main to pin"};
    // OPAMP2 has no alternative outputs, so it offers two output modes where the others offer
    // four.
    if (n != 2)
        outModes.insert(outModes.end(), {"opaOutModeAlt", "Alternative", "opaOutModeAll", "Main and alternative"});
    return {
        {"posSel",
         "Positive input",
         "enum",
         "opaPosSelPosPad",
         "Positive input of the amplifier",
         true,
         {"opaPosSelDisable", "Disabled", "opaPosSelPosPad", "Positive pad", "opaPosSelOpaIn", "Nextout",
          "opaPosSelResTapOpa0", "Resistor ladder"}},
        {"negSel",
         "Negative input",
         "enum",
         "opaNegSelUnityGain",
         "Negative input of the amplifier",
         true,
         {"opaNegSelDisable", "Disabled", "opaNegSelUnityGain", "Unity gain", "opaNegSelResTap", "Resistor ladder",
          "opaNegSelNegPad", "Negative pad"}},
        {"outMode", "Output", "enum", "opaOutModeMain", "Choose where the output of the amplifier will be available",
         false, outModes},
        {"resSel",
         "Resistor ladder gain",
         "enum",
         "opaResSelDefault",
         "Gain of the resistor ladder (R2/R1)",
         false,
         {"opaResSelDefault", "Default", "opaResSelR2eq0_33R1", "0.33", "opaResSelR2eqR1", "1.0", "opaResSelR1eq1_67R1",
          "1.67", "opaResSelR2eq2R1", "2.0", "opaResSelR2eq3R1", "3.0", "opaResSelR2eq4_33R1", "4.33",
          "opaResSelR2eq7R1", "7.0", "opaResSelR2eq15R1", "15.0"}},
        {"resInMux",
         "Resistor ladder input",
         "enum",
         "opaResInMuxDisable",
         "Input of the resistor ladder",
         true,
         {"opaResInMuxDisable", "Disabled", "opaResInMuxOpaIn", "Nextout", "opaResInMuxNegPad", "Negative pad",
          "opaResInMuxPosPad", "Positive pad", "opaResInMuxVss", "Vss"}},
        {"lpfPosPadDisable",
         "Disable low pass filter on positive pad",
         "bool",
         "0",
         "Check to disable low pass filtering of the positive pad",
         false,
         {}},
        {"lpfNegPadDisable",
         "Disable low pass filter on negative pad",
         "bool",
         "0",
         "Check to disable low pass filtering of the negative pad",
         false,
         {}},
        {"nextOut",
         "Enable nextout",
         "bool",
         "0",
         "Makes the output of this amplifier available as input to the next one",
         false,
         {}},
        {"hcmDisable",
         "Disable rail-to-rail input",
         "bool",
         "0",
         "Improves linearity of the amplifier at the cost of reduced input signal swing",
         false,
         {}},
    };
}

// Declaration order is not panel order: nextOut is eighth here but fourth among the editors of the
// panel.
TEST_F(OpampTest, NineSettingsInDeclarationOrder)
{
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(opampNames[n]);
        expectSettings(logic(n), settingRows(n));
    }
}

// Gives row, column, row span and column span, looked up in the layout of the widget's parent. A
// widget that is not in a grid gives -1 four times, which matches no expected cell.
QList<int> cell(QWidget *w)
{
    auto *grid = qobject_cast<QGridLayout *>(w->parentWidget()->layout());
    int r = -1, c = -1, rs = -1, cs = -1;
    if (grid && grid->indexOf(w) >= 0)
        grid->getItemPosition(grid->indexOf(w), &r, &c, &rs, &cs);
    return {r, c, rs, cs};
}

TEST_F(OpampTest, PanelHoldsPresetsSettingsAndSchematic)
{
    const QStringList allPresets = {
        "ugain", "Unity gain voltage follower",      "inv",   "Inverting amplifier mode",
        "ninv",  "Non-inverting amplifier mode",     "cinv",  "Cascaded inverting amplifier",
        "cninv", "Cascaded non-inverting amplifier", "2diff", "Two-opamp differential driver",
        "3diff", "Three-opamp differential receiver"};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(opampNames[n]);
        editor(n);
        QStringList offered;
        for (int i = 0; i < presets()->count(); ++i)
            offered << presets()->itemData(i, Qt::UserRole).toString() << presets()->itemText(i);
        QStringList expected = allPresets;
        // Each preset fills two entries, key and label. "2diff" is the sixth, so it sits at
        // positions 10 and 11, and OPAMP2 must not offer it.
        if (n == 2)
            expected.erase(expected.begin() + 10, expected.begin() + 12);
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(presets()->currentIndex(), 0);
        const QString presetHelp = QStringLiteral(
            "Presets containing the most typical amplifier settings (details can be found in the reference manual)");
        EXPECT_EQ(presets()->toolTip(), presetHelp);
        EXPECT_EQ(presets()->whatsThis(), presetHelp);
        EXPECT_EQ(loadButton()->text(), QStringLiteral("Load settings"));
        EXPECT_EQ(loadButton()->toolTip(), QStringLiteral("Loads settings from the selected preset"));
        EXPECT_EQ(loadButton()->whatsThis(), QStringLiteral("Loads settings from the selected preset"));
        EXPECT_EQ(settingsGroup()->title(), QStringLiteral("Settings"));
        // Editors are listed as the group box lays them out, so this fixes the order the user
        // sees.
        EXPECT_EQ(editorKeys(settingsGroup(), logic(n)),
                  QStringList({"posSel", "negSel", "outMode", "nextOut", "resSel", "resInMux", "lpfPosPadDisable",
                               "lpfNegPadDisable", "hcmDisable"}));
        for (const SettingRow &row : settingRows(n))
            EXPECT_EQ(p(row.key, n)->widget()->toolTip(), QLatin1String(row.tooltip)) << row.key;
        // OPAMP2 is the last amplifier, with no next one to pass its output to. Its editor is
        // still there, only disabled.
        EXPECT_EQ(p("nextOut", n)->widget()->isEnabled(), n != 2);
        // The presets and the button share row 0, the settings lie below both across two columns,
        // and the drawing fills column 2 over both rows.
        EXPECT_EQ(cell(presets()), QList<int>({0, 0, 1, 1}));
        EXPECT_EQ(cell(loadButton()), QList<int>({0, 1, 1, 1}));
        EXPECT_EQ(cell(settingsGroup()), QList<int>({1, 0, 1, 2}));
        QSvgWidget *drawing = m_widget->findChild<QSvgWidget *>();
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(cell(drawing), QList<int>({0, 2, 2, 1}));
        // The drawing on the panel has to be the widget of the logic's own diagram, since that is
        // where the colours are changed.
        EXPECT_EQ(drawing, logic(n)->getDiagram().getWidget());
        EXPECT_GT(drawing->width(), drawing->height());
        // Filling editors with their starting values must not count as an edit. The delegate is
        // the same for all three op-amps, so the count also covers the panels built before.
        EXPECT_EQ(m_delegate.m_valueChanges, 0);
        zktest::savePicture(m_widget.get(), QStringLiteral("modules/opamp%1").arg(n));
    }
}

// What one preset stores for one op-amp. The three disable switches are absent because each preset
// sets them to 0.
struct PresetRow
{
    const char *key;
    int opamp;
    const char *negSel, *posSel, *outMode, *resSel, *resInMux, *nextOut;
};

// Seven presets for three op-amps make 20 rows, as "2diff" has none for OPAMP2. The chained
// presets depend on position: with "cinv", OPAMP0 takes the ladder input from its negative pad and
// OPAMP1 and OPAMP2 from the amplifier before, while only the first two pass their output on.
const PresetRow presetRows[] = {
    {"ugain", 0, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeMain", "opaResSelDefault", "opaResInMuxDisable",
     "0"},
    {"ugain", 1, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeMain", "opaResSelDefault", "opaResInMuxDisable",
     "0"},
    {"ugain", 2, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeMain", "opaResSelDefault", "opaResInMuxDisable",
     "0"},
    {"inv", 0, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxNegPad", "0"},
    {"inv", 1, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxNegPad", "0"},
    {"inv", 2, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxNegPad", "0"},
    {"ninv", 0, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "0"},
    {"ninv", 1, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "0"},
    {"ninv", 2, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "0"},
    {"cinv", 0, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eqR1", "opaResInMuxNegPad", "1"},
    {"cinv", 1, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eqR1", "opaResInMuxOpaIn", "1"},
    {"cinv", 2, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxOpaIn", "0"},
    {"cninv", 0, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "1"},
    {"cninv", 1, "opaNegSelResTap", "opaPosSelOpaIn", "opaOutModeAll", "opaResSelR2eq0_33R1", "opaResInMuxNegPad", "1"},
    {"cninv", 2, "opaNegSelResTap", "opaPosSelOpaIn", "opaOutModeMain", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "0"},
    {"2diff", 0, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeAll", "opaResSelDefault", "opaResInMuxDisable",
     "1"},
    {"2diff", 1, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxOpaIn", "0"},
    {"3diff", 0, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eqR1", "opaResInMuxNegPad", "1"},
    {"3diff", 1, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeAll", "opaResSelDefault", "opaResInMuxDisable",
     "1"},
    {"3diff", 2, "opaNegSelResTap", "opaPosSelResTapOpa0", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxOpaIn",
     "0"},
};

TEST_F(OpampTest, EveryPresetRowLoadsOnPress)
{
    for (const PresetRow &row : presetRows) {
        SCOPED_TRACE(std::string(row.key) + " on " + opampNames[row.opamp]);
        // The panel goes before open() replaces the project it was built from. A new project per
        // row keeps one preset's values from hiding that the next did not write its own.
        m_widget.reset();
        open();
        editor(row.opamp);
        // Values that no preset writes, so that every write shows.
        choose(p("negSel", row.opamp), "opaNegSelDisable");
        choose(p("posSel", row.opamp), "opaPosSelDisable");
        choose(p("outMode", row.opamp), "opaOutModeDisable");
        choose(p("resSel", row.opamp), "opaResSelR2eq15R1");
        choose(p("resInMux", row.opamp), "opaResInMuxVss");
        // The three disable switches start checked, as loading must clear them. nextOut starts
        // opposite to the expected value: a row with "1" starts unchecked and a row with "0"
        // checked, so a missing write shows either way.
        for (const char *name : {"nextOut", "lpfPosPadDisable", "lpfNegPadDisable", "hcmDisable"})
            checkOf(p(name, row.opamp))->setChecked(name != std::string("nextOut") || row.nextOut[0] == '0');
        loadPreset(row.key);

        // All nine settings are compared, not only those the preset table lists.
        const std::map<std::string, std::string> expected = {
            {"negSel", row.negSel},    {"posSel", row.posSel},     {"outMode", row.outMode},
            {"resSel", row.resSel},    {"resInMux", row.resInMux}, {"nextOut", row.nextOut},
            {"lpfPosPadDisable", "0"}, {"lpfNegPadDisable", "0"},  {"hcmDisable", "0"}};
        ModuleConfig *stored = config(opampNames[row.opamp]);
        for (const auto &setting : expected) {
            SCOPED_TRACE(setting.first);
            Parameter *edited = p(setting.first.c_str(), row.opamp);
            // The value has to arrive in three places: in the parameter, in the module's stored
            // values, from which a project is saved, and in the editor on the panel.
            EXPECT_EQ(edited->value().toStdString(), setting.second);
            EXPECT_EQ(stored->getCustomValue(setting.first), setting.second);
            // A setting without a combo box is one of the four check boxes.
            if (QComboBox *box = comboOf(edited)) {
                EXPECT_EQ(box->currentData().toString().toStdString(), setting.second);
            } else {
                EXPECT_EQ(checkOf(edited)->isChecked(), setting.second == "1");
            }
        }
    }
}

TEST_F(OpampTest, PresetsFollowTheAmplifier)
{
    editor(2);
    EXPECT_EQ(presets()->findData(QStringLiteral("2diff")), -1);
    loadPreset("3diff");
    // Only the "3diff" row for OPAMP2 selects the resistor ladder here; for OPAMP0 and OPAMP1 it
    // is the positive pad. So this shows that the row was picked by op-amp number.
    EXPECT_EQ(comboOf(p("posSel", 2))->currentText(), QStringLiteral("Resistor ladder"));
    EXPECT_TRUE(green(2).contains(QStringLiteral("possel-restap")));
}

TEST_F(OpampTest, NoCurrentPresetClearsOnlyTheThreeSwitches)
{
    editor();
    choose(p("posSel"), "opaPosSelOpaIn");
    for (const char *name : {"lpfPosPadDisable", "lpfNegPadDisable", "hcmDisable", "nextOut"})
        checkOf(p(name))->setChecked(true);
    // With index -1 the box has no current preset, a state loadPreset() cannot produce, so the
    // button is pressed directly.
    presets()->setCurrentIndex(-1);
    QTest::mousePress(loadButton(), Qt::LeftButton);
    EXPECT_EQ(p("posSel")->value(), QStringLiteral("opaPosSelOpaIn"));
    // nextOut is a check box as well, but it belongs to the preset values. With no preset it keeps
    // its 1, while the other three are cleared regardless.
    EXPECT_EQ(p("nextOut")->value(), QStringLiteral("1"));
    for (const char *name : {"lpfPosPadDisable", "lpfNegPadDisable", "hcmDisable"})
        EXPECT_EQ(config("OPAMP0")->getCustomValue(name), "0") << name;
}

TEST_F(OpampTest, APresetEqualToTheCurrentValuesStoresNothing)
{
    editor();
    loadPreset("inv");
    // Counted after the first load, which does change values; only the second has to be silent.
    const int changes = m_delegate.m_valueChanges;
    const QByteArray drawing = logic()->getDiagram().getDocument()->toByteArray(1);
    loadPreset("inv");
    EXPECT_EQ(m_delegate.m_valueChanges, changes);
    // Equal bytes mean that no style was rewritten to something else and no attribute added by
    // loading the same preset twice.
    EXPECT_EQ(logic()->getDiagram().getDocument()->toByteArray(1), drawing);
}

// One option and the switch it lights. A null id means that the group ends up with no green
// switch.
struct ColourRow
{
    const char *setting;
    const char *value;
    // Green in the group of the setting afterwards.
    const char *greenId;
};

const ColourRow colourRows[] = {
    {"posSel", "opaPosSelDisable", nullptr},
    {"posSel", "opaPosSelPosPad", "possel-pospad"},
    {"posSel", "opaPosSelOpaIn", "possel-nextout"},
    {"posSel", "opaPosSelResTapOpa0", "possel-restap"},
    {"negSel", "opaNegSelDisable", nullptr},
    {"negSel", "opaNegSelUnityGain", "negsel-ug"},
    {"negSel", "opaNegSelResTap", "negsel-restap"},
    {"negSel", "opaNegSelNegPad", "negsel-negpad"},
    {"resInMux", "opaResInMuxDisable", nullptr},
    {"resInMux", "opaResInMuxOpaIn", "resmux-nextout"},
    {"resInMux", "opaResInMuxNegPad", "resmux-negpad"},
    {"resInMux", "opaResInMuxPosPad", "resmux-pospad"},
    {"resInMux", "opaResInMuxVss", "resmux-vss"},
};

TEST_F(OpampTest, SchematicShowsTheSelectedSwitchesGreen)
{
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(opampNames[n]);
        editor(n);
        // The defaults are positive pad and unity gain. The ladder input starts disabled, so there
        // is no third entry.
        EXPECT_EQ(green(n), QStringList({"possel-pospad", "negsel-ug"}));
        // Keeps the expected switch of each group across the rows, because a choice in one group
        // must leave the other two as they were.
        std::map<std::string, QString> selected = {{"posSel", "possel-pospad"}, {"negSel", "negsel-ug"}};
        for (const ColourRow &row : colourRows) {
            SCOPED_TRACE(row.value);
            choose(p(row.setting, n), row.value);
            selected[row.setting] = row.greenId ? QLatin1String(row.greenId) : QString();
            QStringList expected;
            // The ids form the outer loop so that the expected list has the order of green().
            // Going through the groups first would give the order of the map's keys.
            for (const char *id : switchIds) {
                for (const auto &s : selected) {
                    if (s.second == QLatin1String(id))
                        expected << QLatin1String(id);
                }
            }
            EXPECT_EQ(green(n), expected);
        }
        // Other settings leave the drawing alone.
        const QByteArray drawing = logic(n)->getDiagram().getDocument()->toByteArray(1);
        // Neither the gain nor the input range has a switch in the drawing, so the document must
        // stay the same byte for byte.
        choose(p("resSel", n), "opaResSelR2eq7R1");
        checkOf(p("hcmDisable", n))->setChecked(true);
        EXPECT_EQ(logic(n)->getDiagram().getDocument()->toByteArray(1), drawing);
    }
}

TEST_F(OpampTest, Dac0LocksOpamp0AndOpamp1)
{
    const QString usedByDac = QStringLiteral("This OPAMP is used by the DAC");
    // DAC0 is on before the panel exists, so this first part checks that a new panel starts out
    // locked. Switching DAC0 off below then has to unlock it while it is open.
    dac()->setEnabled(true);
    editor(0);
    EXPECT_FALSE(presets()->isEnabled());
    EXPECT_FALSE(loadButton()->isEnabled());
    EXPECT_FALSE(settingsGroup()->isEnabled());
    // A child of a disabled widget counts as disabled too, so locking the group locks each editor
    // in it.
    EXPECT_FALSE(p("posSel")->widget()->isEnabled());
    EXPECT_EQ(settingsGroup()->toolTip(), usedByDac);
    dac()->setEnabled(false);
    EXPECT_TRUE(presets()->isEnabled());
    EXPECT_TRUE(loadButton()->isEnabled());
    EXPECT_TRUE(settingsGroup()->isEnabled());
    EXPECT_EQ(settingsGroup()->toolTip(), QString());

    // The opposite order for OPAMP1: the panel opens unlocked and has to follow when DAC0 is
    // switched on.
    editor(1);
    EXPECT_TRUE(settingsGroup()->isEnabled());
    dac()->setEnabled(true);
    EXPECT_FALSE(settingsGroup()->isEnabled());
    EXPECT_EQ(settingsGroup()->toolTip(), usedByDac);
    zktest::savePicture(m_widget.get(), QStringLiteral("modules/opamp1_locked"));

    editor(2);
    EXPECT_TRUE(settingsGroup()->isEnabled());
    EXPECT_TRUE(presets()->isEnabled());
    // DAC0 was already on when this panel opened. Off and on again sends changes to the open panel
    // as well, and OPAMP2 must ignore them because DAC0 does not use it.
    dac()->setEnabled(false);
    dac()->setEnabled(true);
    EXPECT_TRUE(settingsGroup()->isEnabled());
    EXPECT_EQ(settingsGroup()->toolTip(), QString());
}

TEST_F(OpampTest, Dac0ChangesAfterThePanelIsGoneTouchNothing)
{
    editor(0);
    // The second call builds a panel while the first still exists, then deletes the first. After
    // the reset neither is left, and the DAC0 changes that follow must not reach a deleted widget.
    editor(0);
    m_widget.reset();
    dac()->setEnabled(true);
    dac()->setEnabled(false);
    // With DAC0 off again the body must be the full initialisation, which shows that the logic
    // still works without a panel.
    EXPECT_NE(body().indexOf(QLatin1String("OPAMP_Enable(DAC0, OPA0, &init);")), -1);
    // A new panel follows DAC0 again.
    editor(0);
    dac()->setEnabled(true);
    EXPECT_FALSE(settingsGroup()->isEnabled());
}

TEST_F(OpampTest, WithoutDac0TheAmplifierIsNeverLocked)
{
    // This part has OPAMP0 and OPAMP1 but no DAC0 module, so there is nothing to follow and the
    // missing module must be tolerated.
    open(noDacPart);
    editor(0);
    EXPECT_TRUE(settingsGroup()->isEnabled());
    EXPECT_TRUE(presets()->isEnabled());
    EXPECT_EQ(settingsGroup()->toolTip(), QString());
    EXPECT_TRUE(body(0).startsWith(QLatin1String("  OPAMP_Init_TypeDef init = OPA_INIT_UNITY_GAIN;\n")));
    // The generated call names DAC0 even so: it is fixed text in the body and does not come from a
    // module of the project.
    EXPECT_TRUE(body(1).endsWith(QLatin1String("  OPAMP_Enable(DAC0, OPA1, &init);\n")));
}

// The body for default settings; only the initialiser macro, the output pins and the amplifier
// name vary. ppEn is 1 because the positive input is the pad, and npEn is 0 because nothing uses
// the negative pad. Passing three strings to one arg() call fills the places in a single pass.
QString fullBody(const char *initMacro, const char *outPen, const char *amplifier)
{
    return QStringLiteral("  OPAMP_Init_TypeDef init = %1;\n"
                          "\n"
                          "  init.negSel           = opaNegSelUnityGain;\n"
                          "  init.posSel           = opaPosSelPosPad;\n"
                          "  init.outMode          = opaOutModeMain;\n"
                          "  init.resSel           = opaResSelDefault;\n"
                          "  init.resInMux         = opaResInMuxDisable;\n"
                          "  init.outPen           = %2;\n"
                          "  init.lpfPosPadDisable = 0;\n"
                          "  init.lpfNegPadDisable = 0;\n"
                          "  init.nextOut          = 0;\n"
                          "  init.npEn             = 0;\n"
                          "  init.ppEn             = 1;\n"
                          "  init.hcmDisable       = 0;\n"
                          "\n"
                          "  OPAMP_Enable(DAC0, %3, &init);\n")
        .arg(QLatin1String(initMacro), QLatin1String(outPen), QLatin1String(amplifier));
}

TEST_F(OpampTest, DefaultBodiesAreTheFullInitialisation)
{
    EXPECT_EQ(body(0), fullBody("OPA_INIT_UNITY_GAIN", "0", "OPA0"));
    EXPECT_EQ(body(1), fullBody("OPA_INIT_UNITY_GAIN", "0", "OPA1"));
    // OUT2_0 is on by default.
    EXPECT_EQ(body(2), fullBody("OPA_INIT_UNITY_GAIN_OPA2", "DAC_OPA2MUX_OUTPEN_OUT0", "OPA2"));
    // DAC0 never takes OPAMP2.
    dac()->setEnabled(true);
    setSignal(m_project.get(), "OPAMP2", "OUT2_1", true);
    EXPECT_EQ(body(2),
              fullBody("OPA_INIT_UNITY_GAIN_OPA2", "DAC_OPA2MUX_OUTPEN_OUT0\n    | DAC_OPA2MUX_OUTPEN_OUT1", "OPA2"));
}

TEST_F(OpampTest, OutPenNamesTheAlternativeOutputs)
{
    // Bit k of the mask stands for signal OUT0ALT_k. Mask 5 is binary 101 and so names OUT0 and
    // OUT2; mask 31 names all five.
    struct Case
    {
        unsigned mask;
        const char *outPen;
    };
    const Case cases[] = {
        {0, "0"},
        {5, "DAC_OPA0MUX_OUTPEN_OUT0\n    | DAC_OPA0MUX_OUTPEN_OUT2"},
        {31, "DAC_OPA0MUX_OUTPEN_OUT0\n    | DAC_OPA0MUX_OUTPEN_OUT1\n    | DAC_OPA0MUX_OUTPEN_OUT2\n"
             "    | DAC_OPA0MUX_OUTPEN_OUT3\n    | DAC_OPA0MUX_OUTPEN_OUT4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        // Each of the five signals is set on or off in each case, so nothing is left over from the
        // case before.
        for (int k = 0; k < 5; ++k)
            setSignal(m_project.get(), "OPAMP0", qPrintable(QStringLiteral("OUT0ALT_%1").arg(k)), c.mask & (1u << k));
        EXPECT_EQ(body(0), fullBody("OPA_INIT_UNITY_GAIN", c.outPen, "OPA0"));
    }
}

// Which outputs are switched on, and the one statement that must follow from them. The numbers in
// alternatives are the last digits of the OUTnALT_ signals.
struct EnableCase
{
    int opamp;
    bool mainOutput;
    std::vector<int> alternatives;
    const char *statement;
};

TEST_F(OpampTest, WithDac0EnabledTheBodyIsTheOutputEnableStatement)
{
    // The mode comes from the signals: none on gives DISABLE, the main output alone MAIN,
    // alternatives alone ALT, and both ALL. OPAMP1 with its main output and alternatives 0 and 4
    // gives ALL, followed by OUTPEN_OUT0 and OUTPEN_OUT4.
    const EnableCase cases[] = {
        {0, false, {}, "  DAC0->OPA0MUX |= DAC_OPA0MUX_OUTMODE_DISABLE;\n"},
        {0, true, {}, "  DAC0->OPA0MUX |= DAC_OPA0MUX_OUTMODE_MAIN;\n"},
        {1,
         false,
         {1, 3},
         "  DAC0->OPA1MUX |= DAC_OPA1MUX_OUTMODE_ALT\n"
         "    | DAC_OPA1MUX_OUTPEN_OUT1\n"
         "    | DAC_OPA1MUX_OUTPEN_OUT3;\n"},
        {1,
         true,
         {0, 4},
         "  DAC0->OPA1MUX |= DAC_OPA1MUX_OUTMODE_ALL\n"
         "    | DAC_OPA1MUX_OUTPEN_OUT0\n"
         "    | DAC_OPA1MUX_OUTPEN_OUT4;\n"},
    };
    dac()->setEnabled(true);
    for (const EnableCase &c : cases) {
        SCOPED_TRACE(c.statement);
        const QString n = QString::number(c.opamp);
        // The main output is on by default, so the cases without it have to switch it off
        // explicitly.
        setSignal(m_project.get(), opampNames[c.opamp], qPrintable(QStringLiteral("OUT") + n), c.mainOutput);
        for (int k = 0; k < 5; ++k)
            setSignal(m_project.get(), opampNames[c.opamp], qPrintable(QStringLiteral("OUT%1ALT_%2").arg(n).arg(k)),
                      std::find(c.alternatives.begin(), c.alternatives.end(), k) != c.alternatives.end());
        EXPECT_EQ(body(c.opamp), QLatin1String(c.statement));
        // The settings play no part in it.
        for (const char *name : {"outMode", "posSel", "resSel"})
            p(name, c.opamp)->setValue(QStringLiteral("anything"));
        // These values are set on the parameters directly, past the editors, which would not offer
        // "anything". They remain for the following cases, which must not notice them either.
        p("nextOut", c.opamp)->setValue(QStringLiteral("1"));
        EXPECT_EQ(body(c.opamp), QLatin1String(c.statement));
    }
}

TEST_F(OpampTest, PadFlagsFollowTheInputs)
{
    // npEn is 1 when the negative input or the ladder input is the negative pad, and ppEn likewise
    // for the positive pad. In the second case the positive input is disabled, yet ppEn is 1
    // because the ladder uses that pad; in the fifth no pad is used and both are 0.
    struct Case
    {
        const char *posSel, *negSel, *resInMux;
        const char *npEn, *ppEn;
    };
    const Case cases[] = {
        {"opaPosSelPosPad", "opaNegSelUnityGain", "opaResInMuxDisable", "0", "1"},
        {"opaPosSelDisable", "opaNegSelUnityGain", "opaResInMuxPosPad", "0", "1"},
        {"opaPosSelDisable", "opaNegSelNegPad", "opaResInMuxVss", "1", "0"},
        {"opaPosSelOpaIn", "opaNegSelResTap", "opaResInMuxNegPad", "1", "0"},
        {"opaPosSelResTapOpa0", "opaNegSelResTap", "opaResInMuxOpaIn", "0", "0"},
        {"opaPosSelPosPad", "opaNegSelNegPad", "opaResInMuxNegPad", "1", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.posSel) + " " + c.negSel + " " + c.resInMux);
        // No panel is open, so this also shows that the flags are worked out from the values when
        // the body is generated.
        p("posSel")->setValue(QLatin1String(c.posSel));
        p("negSel")->setValue(QLatin1String(c.negSel));
        p("resInMux")->setValue(QLatin1String(c.resInMux));
        const QString text = body();
        EXPECT_NE(text.indexOf(QStringLiteral("  init.npEn             = %1;\n").arg(QLatin1String(c.npEn))), -1);
        EXPECT_NE(text.indexOf(QStringLiteral("  init.ppEn             = %1;\n").arg(QLatin1String(c.ppEn))), -1);
    }
}

TEST_F(OpampTest, EditedSettingsGoIntoTheBody)
{
    // Each setting gets a value other than its default, so a line written from a default would
    // show.
    editor(0);
    choose(p("negSel"), "opaNegSelResTap");
    choose(p("posSel"), "opaPosSelOpaIn");
    choose(p("outMode"), "opaOutModeAlt");
    choose(p("resSel"), "opaResSelR1eq1_67R1");
    choose(p("resInMux"), "opaResInMuxVss");
    for (const char *name : {"lpfPosPadDisable", "lpfNegPadDisable", "nextOut", "hcmDisable"})
        checkOf(p(name))->setChecked(true);
    // Three lines are not settings of their own. outPen stays 0 although the mode is the
    // alternative one, because it follows the signals and none of the alternatives is on. npEn and
    // ppEn are 0 because no input uses a pad.
    EXPECT_EQ(body(), QStringLiteral("  OPAMP_Init_TypeDef init = OPA_INIT_UNITY_GAIN;\n"
                                     "\n"
                                     "  init.negSel           = opaNegSelResTap;\n"
                                     "  init.posSel           = opaPosSelOpaIn;\n"
                                     "  init.outMode          = opaOutModeAlt;\n"
                                     "  init.resSel           = opaResSelR1eq1_67R1;\n"
                                     "  init.resInMux         = opaResInMuxVss;\n"
                                     "  init.outPen           = 0;\n"
                                     "  init.lpfPosPadDisable = 1;\n"
                                     "  init.lpfNegPadDisable = 1;\n"
                                     "  init.nextOut          = 1;\n"
                                     "  init.npEn             = 0;\n"
                                     "  init.ppEn             = 0;\n"
                                     "  init.hcmDisable       = 1;\n"
                                     "\n"
                                     "  OPAMP_Enable(DAC0, OPA0, &init);\n"));
}

TEST_F(OpampTest, StoredValuesAreWrittenUncheckedAndShowTheFirstOption)
{
    // This value is not among the options, as may happen with a project file. It is written to the
    // body as it stands.
    config("OPAMP1")->setCustomValue("resSel", "opaResSelR2eq99R1");
    EXPECT_NE(body(1).indexOf(QLatin1String("  init.resSel           = opaResSelR2eq99R1;\n")), -1);
    editor(1);
    EXPECT_EQ(comboOf(p("resSel", 1))->currentIndex(), 0);
    // The combo box falls back to its first option, but showing that must not store it. Opening a
    // panel would otherwise change the generated code without an edit.
    EXPECT_NE(body(1).indexOf(QLatin1String("  init.resSel           = opaResSelR2eq99R1;\n")), -1);
}

TEST_F(OpampTest, UntouchedPanelsChangeNoBody)
{
    // A value and a signal that differ from the defaults, so a panel that wrote defaults back
    // would change something.
    config("OPAMP1")->setCustomValue("posSel", "opaPosSelResTapOpa0");
    setSignal(m_project.get(), "OPAMP1", "OUT1ALT_2", true);
    for (const char *module : {"DAC0", "OPAMP0", "OPAMP1", "OPAMP2"})
        config(module)->setEnabled(true);
    const std::string before = generated(m_project.get());
    for (int n = 0; n < 3; ++n)
        editor(n);
    m_widget.reset();
    // With DAC0 on, the bodies of OPAMP0 and OPAMP1 leave their settings out, so this comparison
    // alone could not show a lost posSel.
    EXPECT_EQ(generated(m_project.get()), before);
    // Switching DAC0 off brings back the full body of OPAMP1, where the stored value has to appear
    // unchanged.
    dac()->setEnabled(false);
    const std::string unlocked = generated(m_project.get());
    EXPECT_NE(unlocked.find("init.posSel           = opaPosSelResTapOpa0;"), std::string::npos);
}

TEST_F(OpampTest, EditedValuesTravelThroughTheProjectFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("opamp.zdc"));
    for (const char *module : {"OPAMP0", "OPAMP1", "OPAMP2"})
        config(module)->setEnabled(true);
    editor(0);
    loadPreset("3diff");
    // Replacing the panel must not lose what was loaded into OPAMP0; its values are kept in the
    // project, not in the widgets.
    editor(2);
    loadPreset("cinv");
    // Set after the preset, because loading one clears this switch.
    checkOf(p("hcmDisable", 2))->setChecked(true);
    setSignal(m_project.get(), "OPAMP0", "OUT0ALT_1", true);
    const std::string text = generated(m_project.get());
    // Makes sure that the text to compare contains an edited setting; otherwise two texts that
    // both lack it would count as equal.
    EXPECT_NE(text.find("  init.hcmDisable       = 1;"), std::string::npos);
    saveChipConfig(file, m_project.get());
    // The panel goes first and then the project, both before loading, so the loaded project can
    // only have its values from the file.
    m_widget.reset();
    m_project.reset();

    std::unique_ptr<ChipConfig> loaded(loadChipConfig(file));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(generated(loaded.get()), text);
}

} // namespace
