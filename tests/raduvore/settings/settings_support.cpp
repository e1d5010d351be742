#include "settings_support.h"

#include "catalogue_fixture.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"

#include <QApplication>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace catalogue_fixture;
using namespace chip_config;

namespace settings_support {

namespace {

class ApplicationEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        GC_INIT();
        static int argc = 1;
        static char name[] = "settings_test";
        static char *argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete application;
        application = nullptr;
    }

private:
    QApplication *application = nullptr;
};

const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// LESENSE with CH0 to CH15 and ALTEX0 to ALTEX7 on pins 1 to 24 at location 0, all off by default.
ModuleDto lesenseModule()
{
    ModuleDto lesense = module("LESENSE", {});
    PinConfigurationDto at0;
    at0.set_location_value(0);
    int pin = 1;
    auto add = [&](const std::string &name) {
        *lesense.add_signal() = signal(name, 1, false);
        PinConnectionDto *connection = at0.add_connection();
        connection->set_signal_name(name);
        connection->set_pin_number(pin++);
    };
    for (int n = 0; n < 16; ++n)
        add("CH" + std::to_string(n));
    for (int n = 0; n < 8; ++n)
        add("ALTEX" + std::to_string(n));
    *lesense.add_configuration() = at0;
    return lesense;
}

StorageDto catalogue()
{
    StorageDto storage = sampleCatalogue();
    PartDto *dto = storage.mutable_part(0);
    *dto->add_module() = module("RTC", {});
    *dto->add_module() = module("HFXO", {});
    *dto->add_module() = module("LFXO", {});
    *dto->add_module() = module("OPAMP2", {signal("OUT2_0", 1, false), signal("OUT2_1", 1, false)},
                                {location(0, {{"OUT2_0", 21}, {"OUT2_1", 22}})});
    *dto->add_module() = module("UART0", {signal("TX")}, {location(0, {{"TX", 11}})});
    *dto->add_module() = module("LEUART0", {signal("TX")}, {location(0, {{"TX", 12}})});
    *dto->add_module() = module("LCD", {signal("COM0"), signal("SEG0")}, {location(0, {{"COM0", 13}, {"SEG0", 14}})});
    *dto->add_module() = lesenseModule();
    return storage;
}

} // namespace

Part *part()
{
    static Storage *storage = [] {
        GC_INIT();
        auto *built = new Storage(catalogue());
        Storage::setGlobal(built);
        return built;
    }();
    return storage->getPart("UVK32KP200F16");
}

ChipConfig *newProject() { return new ChipConfig("settings", part()); }

std::string printed(const CCode *code, int level)
{
    std::ostringstream out;
    code->print(out, level);
    return out.str();
}

int SampleLogic::constructed = 0;
int SampleLogic::destroyed = 0;

SampleLogic::SampleLogic(ModuleConfig *config, bool emptyBody) : CustomModuleLogic(config), emptyBody(emptyBody)
{
    enable = addBool(QStringLiteral("enable"), QStringLiteral("Enable"), true)->setNotify();
    mode = addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("rtcModeB"))
               ->addOption(QStringLiteral("rtcModeA"), QStringLiteral("Mode A"))
               ->addOption(QStringLiteral("rtcModeB"), QStringLiteral("Mode B"))
               ->addOption(QStringLiteral("rtcModeC"), QStringLiteral("Mode ") + QChar(0xB5) + QStringLiteral("C"))
               ->setTooltip(QStringLiteral("Operating mode"));
    count = addInt(QStringLiteral("count"), QStringLiteral("Count"), 5)
                ->setMin(QStringLiteral("1"))
                ->setMax(QStringLiteral("1000"))
                ->setNotify();
    hidden = addBool(QStringLiteral("hidden"), QStringLiteral("Hidden"), false);
    ++constructed;
}

SampleLogic::~SampleLogic() { ++destroyed; }

void SampleLogic::createWidget(QWidget *parent)
{
    Parameter *list[] = {enable, mode, count, nullptr};
    addParameterWidgets(parent, list);
}

QString SampleLogic::generateCode()
{
    if (emptyBody)
        return QString();
    return QStringLiteral("  SETUP(") + mode->value() + QStringLiteral(", ") + count->value() + QStringLiteral(");\n");
}

void SampleLogic::parameterChanged(Parameter *p)
{
    changes.append(p->name() + QLatin1Char('=') + p->value());
    storedAtChange.append(QString::fromLatin1(moduleConfig()->getCustomValue(p->name().toStdString()).c_str()));
    if (p == enable && count->widget())
        count->widget()->setEnabled(enable->value() == QLatin1String("1"));
}

} // namespace settings_support
