/*
 * Holds the one configuration and the one logic that a LESENSE test works on. SetUp makes a
 * project and takes its module configuration; the adaptor and logic follow on first use, so values
 * stored before that are there when the logic is constructed. After dropLogic the next access
 * builds a new pair from the same configuration.
 */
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
    m_project = std::unique_ptr<ChipConfig>(settings_support::newProject());
    m_config = m_project->getModuleConfig("LESENSE");
    ASSERT_NE(m_config, nullptr);
    m_config->setPinConfiguration(m_config->getModule()->getPinConfiguration(0));
}

void LesenseTest::TearDown()
{
    // The logic works on m_config, which belongs to the project, so it has to go first.
    dropLogic();
    m_project.reset();
}

void LesenseTest::store(const char *key, const char *value) { m_config->setCustomValue(key, value); }

void LesenseTest::setSignal(const QString &name, bool on)
{
    m_config->setSignalEnabled(m_config->getModule()->getSignal(name.toStdString()), on);
}

LogicAdaptor *LesenseTest::adaptor()
{
    if (!m_made)
        m_made = new LogicAdaptor(&m_delegate, new LesenseLogic(m_config));
    return m_made;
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
    // Marks the test as failed but returns null, which callers don't check.
    ADD_FAILURE() << "no setting " << key.toStdString();
    return nullptr;
}

Parameter *LesenseTest::channel(int n, LesenseLogic::ChannelSetting position)
{
    return logic()->getChannelParams()[size_t(n)][size_t(position)];
}

void LesenseTest::dropLogic()
{
    delete m_made;
    // Lets adaptor() build again and makes a second call harmless, as deleting null does nothing.
    m_made = nullptr;
}

} // namespace lesense_fixture
