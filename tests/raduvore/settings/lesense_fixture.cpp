#include "lesense_fixture.h"

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"

#include <QWidget>

using namespace chip_config;

namespace lesense_fixture {

void LesenseTest::SetUp()
{
    project = std::unique_ptr<ChipConfig>(settings_support::newProject());
    config = project->getModuleConfig("LESENSE");
    ASSERT_NE(config, nullptr);
    config->setPinConfiguration(config->getModule()->getPinConfiguration(0));
}

void LesenseTest::TearDown()
{
    dropLogic();
    project.reset();
}

void LesenseTest::store(const char *key, const char *value) { config->setCustomValue(key, value); }

void LesenseTest::setSignal(const QString &name, bool on)
{
    config->setSignalEnabled(config->getModule()->getSignal(name.toStdString()), on);
}

LogicAdaptor *LesenseTest::adaptor()
{
    if (!made)
        made = new LogicAdaptor(&delegate, new LesenseLogic(config));
    return made;
}

LesenseLogic *LesenseTest::logic() { return static_cast<LesenseLogic *>(adaptor()->getLogic()); }

QWidget *LesenseTest::buildEditor() { return adaptor()->createWidget(); }

QString LesenseTest::code() { return logic()->generateCode(); }

Parameter *LesenseTest::param(const QString &key)
{
    for (Parameter *p : logic()->parameters()) {
        if (p->name() == key)
            return p;
    }
    ADD_FAILURE() << "no setting " << key.toStdString();
    return nullptr;
}

Parameter *LesenseTest::channel(int n, LesenseLogic::ChannelSetting position)
{
    return logic()->getChannelParams()[size_t(n)][size_t(position)];
}

void LesenseTest::dropLogic()
{
    delete made;
    made = nullptr;
}

} // namespace lesense_fixture
