/*
 * Builds four hand-made parts once, installs them as the global catalogue, and gives the tests
 * short routes from a part name to a project, a module's logic, its editors and the generated
 * text. The catalogue is built on the first call to part(), directly or through newProject(), and
 * is shared from then on. The helpers that reach an editor go through the widget a parameter
 * currently has, so a panel must have been created before choose() can work.
 */
#include "dac_opamp_support.h"

#include "application.h"
#include "catalogue_fixture.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/custommodulelogic.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace catalogue_fixture;
using namespace chip_config;

namespace dac_opamp_support {

const char kpPart[] = "UVK32KP400F64";
const char bpPart[] = "UVK32BP400F64";
const char noDacPart[] = "UVK32BP410F64";
const char dacOnlyPart[] = "UVK32BP420F64";

namespace {

// Starts the garbage collector before the first test. storage() calls GC_INIT() as well, so a
// catalogue built earlier than that still finds the collector running.
class CollectorEnvironment : public testing::Environment
{
public:
    void SetUp() override { GC_INIT(); }
};

// googletest takes ownership of both environments and deletes them. The pointers exist so that
// registration happens during static initialisation; environments are set up in the order they are
// registered, so the collector starts before this application.
const testing::Environment *const collector = testing::AddGlobalTestEnvironment(new CollectorEnvironment);
const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// One signal of a module. Its place in the list matters too, since moduleOf() numbers the pins in
// list order.
struct Connection
{
    std::string signal;
    bool analog;
    bool onByDefault;
};

// A module whose signals all sit on pins at location 0, from pin `firstPin` on.
ModuleDto moduleOf(const std::string &name, const std::vector<Connection> &connections, int firstPin)
{
    ModuleDto dto = module(name, {});
    PinConfigurationDto *location = dto.add_configuration();
    location->set_location_value(0);
    // With firstPin 10, OPAMP0 gets OUT0 on 10, P0 on 11, N0 on 12 and OUT0ALT_0 to OUT0ALT_4 on
    // 13 to 17.
    int pin = firstPin;
    for (const Connection &c : connections) {
        *dto.add_signal() = signal(c.signal, c.analog ? 1 : 0, c.onByDefault);
        PinConnectionDto *connection = location->add_connection();
        connection->set_signal_name(c.signal);
        connection->set_pin_number(pin++);
    }
    return dto;
}

ModuleDto opamp(int n, int firstPin)
{
    const std::string i = std::to_string(n);
    std::vector<Connection> connections;
    // OPAMP2 has two main outputs, of which OUT2_0 starts on, and no alternative ones. The other
    // two have one main output and five alternatives that start off, which the expected default
    // bodies depend on.
    if (n == 2) {
        connections = {{"OUT2_0", true, true}, {"OUT2_1", true, false}, {"P2", true, true}, {"N2", true, true}};
    } else {
        connections = {{"OUT" + i, true, true}, {"P" + i, true, true}, {"N" + i, true, true}};
        for (int k = 0; k <= 4; ++k)
            connections.push_back({"OUT" + i + "ALT_" + std::to_string(k), true, false});
    }
    return moduleOf("OPAMP" + i, connections, firstPin);
}

PartDto partOf(const std::string &name, bool dac, int opamps)
{
    // Four ports of 16 give PA0 to PD15, 64 names for the 64 pins of the package.
    std::vector<std::string> pinNames;
    for (const char *port : {"PA", "PB", "PC", "PD"}) {
        for (int i = 0; i < 16; ++i)
            pinNames.push_back(port + std::to_string(i));
    }
    PartDto dto = catalogue_fixture::part(name, "QFP64", pinNames);
    ModuleDto cmu = moduleOf("CMU", {{"CLK0", false, false}}, 1);
    cmu.set_has_enable(false);
    cmu.set_enabled_at_startup(true);
    *dto.add_module() = cmu;
    ModuleDto dbg = moduleOf("DBG", {{"SWCLK", false, true}, {"SWDIO", false, true}}, 62);
    dbg.set_enabled_at_startup(true);
    *dto.add_module() = dbg;
    *dto.add_module() = module("HFXO", {});
    *dto.add_module() = module("LFXO", {});
    if (dac)
        *dto.add_module() =
            clocked(moduleOf("DAC0", {{"OUT0", true, true}, {"OUT1", true, true}}, 3), "HFPER", "HFPERCLKEN0", "DAC0");
    // Blocks of ten keep the op-amps apart, since none has more than eight signals: pins 10 to 17,
    // 20 to 27 and 30 to 33. CMU on 1, DAC0 on 3 and 4 and DBG on 62 and 63 stay clear of them.
    for (int n = 0; n < opamps; ++n)
        *dto.add_module() = opamp(n, 10 + 10 * n);
    return dto;
}

Storage *storage()
{
    // A local static runs the lambda once, on the first call. Nothing here deletes the catalogue,
    // so projects of different tests can refer to the same parts.
    static Storage *built = [] {
        GC_INIT();
        StorageDto dto;
        *dto.add_package() = package("QFP64", 64);
        *dto.add_part() = partOf(kpPart, true, 0);
        *dto.add_part() = partOf(bpPart, true, 3);
        *dto.add_part() = partOf(noDacPart, false, 2);
        *dto.add_part() = partOf(dacOnlyPart, true, 0);
        auto *catalogue = new Storage(dto);
        Storage::setGlobal(catalogue);
        return catalogue;
    }();
    return built;
}

} // namespace

Part *part(const char *name) { return storage()->getPart(name); }

ChipConfig *newProject(const char *partName)
{
    auto *project = new ChipConfig("dac_opamp", part(partName));
    for (ModuleConfig *config : project->getModuleConfigs()) {
        // A module with no pin configuration has nothing to select and is left as it is. Those
        // made by moduleOf() have exactly one, with location value 0.
        if (!config->getModule()->getPinConfigurations().empty())
            config->setPinConfiguration(config->getModule()->getPinConfiguration(0));
    }
    return project;
}

LogicAdaptor *adaptorOf(ChipConfig *project, const char *module, CustomLogicDelegate *delegate)
{
    // The cast gives null for a null logic or one of another kind.
    return dynamic_cast<LogicAdaptor *>(customLogicFor(delegate, project->getModuleConfig(module)));
}

Parameter *parameter(CustomModuleLogic *logic, const char *name)
{
    for (Parameter *p : logic->parameters()) {
        if (p->name() == QLatin1String(name))
            return p;
    }
    // ADD_FAILURE() marks the test as failed but does not stop it, so the caller goes on with a
    // null pointer.
    ADD_FAILURE() << "no setting " << name;
    return nullptr;
}

// Null while the setting has no widget, and also when its editor holds no combo box. The preset
// test uses the second case to tell combo boxes from check boxes.
QComboBox *comboOf(Parameter *p) { return p->widget() ? p->widget()->findChild<QComboBox *>() : nullptr; }

QCheckBox *checkOf(Parameter *p) { return p->widget() ? p->widget()->findChild<QCheckBox *>() : nullptr; }

void choose(Parameter *p, const char *value)
{
    QComboBox *box = comboOf(p);
    ASSERT_NE(box, nullptr) << p->name().toStdString();
    const int index = box->findData(QLatin1String(value));
    // findData() gives -1 for a value that is not offered, and selecting -1 would silently clear
    // the box. A failed assertion leaves only this helper; the calling test continues.
    ASSERT_GE(index, 0) << value;
    box->setCurrentIndex(index);
}

std::string generated(ChipConfig *project)
{
    std::ostringstream out;
    InitCodeGenerator().generate(project)->print(out, -1);
    return out.str();
}

void setSignal(ChipConfig *project, const char *module, const char *signalName, bool on)
{
    ModuleConfig *config = project->getModuleConfig(module);
    config->setSignalEnabled(config->getModule()->getSignal(signalName), on);
}

QStringList editorKeys(QGroupBox *box, CustomModuleLogic *logic)
{
    // Follows the layout's own item order and names an item by the parameter whose widget it is.
    // Spacers, labels and nested layouts match no parameter and are skipped; a box without a
    // layout gives an empty list.
    QStringList keys;
    QLayout *layout = box->layout();
    for (int i = 0; layout && i < layout->count(); ++i) {
        QWidget *editor = layout->itemAt(i)->widget();
        for (Parameter *p : logic->parameters()) {
            if (editor && p->widget() == editor)
                keys << p->name();
        }
    }
    return keys;
}

} // namespace dac_opamp_support
