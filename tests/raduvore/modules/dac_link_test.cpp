// The DAC editor's links open the op-amps' dialogs through the main window. The main window is
// process-wide, so this executable holds a fake of it alone.

#include "dac_opamp_support.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/modules/daclogic.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/widgets/iconlabel.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace chip_config;
using namespace dac_opamp_support;

namespace {

// Activates the links in the DAC editor's information label and checks which modules the main
// window is asked to show. The fake records the pointers passed to showModuleConfig in m_shown and
// answers the other calls with nothing, null or an empty string. Its constructor registers it as
// the instance, so window() has to run before a link is activated. Both tests share the one list,
// so each clears it first.
class FakeMainWindow : public IMainWindow
{
public:
    FakeMainWindow() { registerInstance(this); }
    ChipConfig *chipConfig() override { return nullptr; }
    void showPinConfig(PartPin *) override {}
    void showModuleConfig(Module *module) override { m_shown.push_back(module); }
    void showError(QString, QString) override {}
    void setModified() override {}
    void configChanged() override {}
    QString lastDirectory() override { return QString(); }

    std::vector<Module *> m_shown;
};

FakeMainWindow &window()
{
    // Built on the first call and never deleted, so the registered instance outlives each test,
    // whichever runs first.
    static FakeMainWindow *fake = new FakeMainWindow;
    return *fake;
}

QLabel *informationLabel(QWidget *editor)
{
    const QList<IconLabel *> labels = editor->findChildren<IconLabel *>();
    // Any count other than one gives null, and the callers' ASSERT_NE then stops the test before
    // the label is used.
    return labels.size() == 1 ? labels[0]->label() : nullptr;
}

TEST(DacLinks, EachLinkShowsItsOpampOfTheSameProject)
{
    window().m_shown.clear();
    std::unique_ptr<ChipConfig> project(newProject(bpPart));
    std::unique_ptr<QWidget> editor(adaptorOf(project.get(), "DAC0")->createWidget());
    QLabel *label = informationLabel(editor.get());
    ASSERT_NE(label, nullptr);

    // OPAMP1 goes first, so the recorded order must follow the links and not the op-amps'
    // numbering.
    Q_EMIT label->linkActivated(QStringLiteral("OPAMP1"));
    Q_EMIT label->linkActivated(QStringLiteral("OPAMP0"));
    ASSERT_EQ(window().m_shown.size(), 2u);
    EXPECT_EQ(window().m_shown[0], project->getModuleConfig("OPAMP1")->getModule());
    EXPECT_EQ(window().m_shown[1], project->getModuleConfig("OPAMP0")->getModule());
}

TEST(DacLinks, ALinkToAModuleTheProjectLacksDoesNothing)
{
    window().m_shown.clear();
    std::unique_ptr<ChipConfig> project(newProject(dacOnlyPart));
    std::unique_ptr<QWidget> editor(adaptorOf(project.get(), "DAC0")->createWidget());
    QLabel *label = informationLabel(editor.get());
    ASSERT_NE(label, nullptr);

    Q_EMIT label->linkActivated(QStringLiteral("OPAMP1"));
    Q_EMIT label->linkActivated(QStringLiteral("OPAMP0"));
    // An empty link names no module and has to be ignored like an unknown one.
    Q_EMIT label->linkActivated(QString());
    EXPECT_TRUE(window().m_shown.empty());
}

} // namespace
