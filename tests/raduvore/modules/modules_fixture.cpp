/*
 * Builds five small parts once as the global catalogue and drives a single module's logic from a
 * new project, through its editors, to its generated body. ModuleTest::open() has to come first,
 * because it makes the project and the adaptor the other methods use. panel() has to precede
 * edit(), which changes a value through the widget on the panel and then checks that it arrived.
 * reloadedBody() takes the other route: it saves the project, loads it again and generates from
 * the loaded copy.
 */
#include "modules_fixture.h"

#include "application.h"
#include "catalogue_fixture.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gc/gc.h>
#include <gtest/gtest.h>

using namespace chip_config;
using catalogue_fixture::module;
using catalogue_fixture::signal;

namespace modules_fixture {

namespace {

// A location listing the channels, those for which unpinned is true without a pin.
PinConfigurationDto adcLocation(int value, const std::vector<int> &channels, bool (*unpinned)(int))
{
    PinConfigurationDto dto;
    dto.set_location_value(value);
    // A channel without a pin still gets a connection entry, just with no pin number, so the
    // location lists it either way. Otherwise CH0 is on pin 10 and CH7 on pin 17.
    for (int n : channels) {
        PinConnectionDto *connection = dto.add_connection();
        connection->set_signal_name("CH" + std::to_string(n));
        if (!unpinned(n))
            connection->set_pin_number(10 + n);
    }
    return dto;
}

PartDto partDto(const std::string &name, bool withoutCh5)
{
    std::vector<std::string> pinNames;
    for (int i = 0; i < 32; ++i)
        pinNames.push_back("PA" + std::to_string(i));
    PartDto dto = catalogue_fixture::part(name, "QFN32", pinNames);
    std::vector<int> channels;
    ModuleDto adc = module("ADC0", {});
    for (int n = 0; n < 8; ++n) {
        // Skipping here keeps CH5 out of both the signals and the channel list, so no location can
        // name a signal the module lacks.
        if (withoutCh5 && n == 5)
            continue;
        channels.push_back(n);
        *adc.add_signal() = signal("CH" + std::to_string(n), 1, false);
    }
    *adc.add_configuration() = adcLocation(0, channels, [](int) { return false; });
    *adc.add_configuration() = adcLocation(1, channels, [](int n) { return n <= 3; });
    *adc.add_configuration() = adcLocation(2, channels, [](int n) { return n <= 5; });
    *adc.add_configuration() = adcLocation(3, channels, [](int n) { return n == 7; });
    *adc.add_configuration() = adcLocation(4, channels, [](int) { return true; });
    *dto.add_module() = adc;
    for (const char *moduleName : {"USART0", "USART1"})
        *dto.add_module() = module(moduleName, {signal("TX")}, {catalogue_fixture::location(0, {{"TX", 2}})});
    for (const char *moduleName : {"RTC", "VCMP", "WDOG"})
        *dto.add_module() = module(moduleName, {});
    return dto;
}

Storage *storage()
{
    // Built on the first call and never deleted here, so the parts can be shared by the projects
    // of different tests.
    static Storage *built = [] {
        GC_INIT();
        StorageDto dto;
        *dto.add_package() = catalogue_fixture::package("QFN32", 32);
        for (const char *name : {"UVK32KP100F32", "UVK32CP100F32", "UVK32BP100F32", "XYZ100F32"})
            *dto.add_part() = partDto(name, false);
        *dto.add_part() = partDto("UVK32BP200F32", true);
        auto *storage = new Storage(dto);
        Storage::setGlobal(storage);
        return storage;
    }();
    return built;
}

} // namespace

Part *part(const char *name) { return storage()->getPart(name); }

ChipConfig *newProject(const char *partName, const char *adcLocationModule, int location)
{
    auto *project = new ChipConfig("modules", part(partName));
    // Without a module name no location is chosen at all. The ADC0 locations were added in the
    // order 0 to 4, so position and location value are the same number.
    if (adcLocationModule) {
        ModuleConfig *config = project->getModuleConfig(adcLocationModule);
        config->setPinConfiguration(config->getModule()->getPinConfiguration(location));
    }
    return project;
}

void ModuleTest::open(const char *partName, const char *module, int location)
{
    // The old panel was made from the old project's logic, so it goes before that project does.
    // Destroying a ModuleTest keeps the same order, as m_widget is its last member.
    m_widget.reset();
    // The location counts for ADC0 only; for another module the argument is ignored.
    m_project.reset(newProject(partName, std::string(module) == "ADC0" ? module : nullptr, location));
    m_config = m_project->getModuleConfig(module);
    m_adaptor = dynamic_cast<LogicAdaptor *>(customLogicFor(nullptr, m_config));
    ASSERT_NE(m_adaptor, nullptr) << module;
}

CustomModuleLogic *ModuleTest::logic() const { return m_adaptor->getLogic(); }

Parameter *ModuleTest::parameter(const char *name) const
{
    for (Parameter *p : logic()->parameters()) {
        if (p->name() == QLatin1String(name))
            return p;
    }
    ADD_FAILURE() << "no setting " << name;
    return nullptr;
}

QWidget *ModuleTest::panel()
{
    // Deleting the old panel first means two panels never exist at once. With only the next line,
    // the new one would be built while the old one still held its editors.
    m_widget.reset();
    m_widget.reset(m_adaptor->createWidget());
    return m_widget.get();
}

void ModuleTest::edit(const char *name, const QString &value)
{
    ParameterWidget *editor = parameter(name)->widget();
    ASSERT_NE(editor, nullptr) << name;
    // The kind of editor is found by looking for a check box, then a combo box, then a spin box.
    // For a check box "1" means checked and anything else unchecked.
    if (auto *box = editor->findChild<QCheckBox *>()) {
        box->setChecked(value == QLatin1String("1"));
    } else if (auto *combo = editor->findChild<QComboBox *>()) {
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << name << " " << value.toStdString();
        combo->setCurrentIndex(index);
    } else if (auto *spin = editor->findChild<QSpinBox *>()) {
        spin->setValue(value.toInt());
    }
    // Catches an edit that did not land. A spin box limits a number to its range, and toInt()
    // turns text that is no number into 0, so the value can differ from what was asked.
    ASSERT_EQ(parameter(name)->value(), value) << name;
}

void ModuleTest::setSignal(const char *name, bool on)
{
    m_config->setSignalEnabled(m_config->getModule()->getSignal(name), on);
}

QString reloadedBody(const ChipConfig *project, const char *module)
{
    // The folder and the file in it are removed on return, as is the loaded project; the body is
    // returned as a string of its own.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("project.zdc"));
    saveChipConfig(file, project);
    std::unique_ptr<ChipConfig> loaded(loadChipConfig(file));
    auto *adaptor = static_cast<LogicAdaptor *>(customLogicFor(nullptr, loaded->getModuleConfig(module)));
    return adaptor->getLogic()->generateCode();
}

} // namespace modules_fixture

namespace modules_fixture {

QStringList editorOrder(QWidget *panel, const QString &groupTitle)
{
    QStringList names;
    for (QGroupBox *box : panel->findChildren<QGroupBox *>()) {
        if (box->title() != groupTitle)
            continue;
        // Direct children only, so editors nested deeper are left out. The order is that of the
        // box's child list, not of positions on screen, and boxes with the same title are joined
        // into one list.
        for (ParameterWidget *editor : box->findChildren<ParameterWidget *>(QString(), Qt::FindDirectChildrenOnly))
            names << editor->parameter()->name();
    }
    return names;
}

} // namespace modules_fixture

namespace {

// Registered during static initialisation, before the tests run; googletest owns and deletes the
// environment.
const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

} // namespace
