#pragma once

// A LESENSE module configuration with its logic, for the LESENSE tests.

#include "settings_support.h"

#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/modules/lesenselogic.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace lesense_fixture {

// A new project of the settings part with its LESENSE configuration at location 0.
class LesenseTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a value before the logic exists, as a loaded project would.
    void store(const char *key, const char *value);
    void setSignal(const QString &name, bool on);
    // The adaptor and its logic, made on first use from the stored values.
    chip_config::LogicAdaptor *adaptor();
    chip_config::LesenseLogic *logic();
    // A new editor, as the module dialog builds it; the caller owns it.
    QWidget *buildEditor();
    // The whole body of the setup function.
    QString code();
    chip_config::Parameter *param(const QString &key);
    chip_config::Parameter *channel(int n, chip_config::LesenseLogic::ChannelSetting position);
    // Deletes the adaptor and with it the logic.
    void dropLogic();

    settings_support::RecordingDelegate m_delegate;
    std::unique_ptr<chip_config::ChipConfig> m_project;
    chip_config::ModuleConfig *m_config = nullptr;

private:
    chip_config::LogicAdaptor *m_made = nullptr;
};

} // namespace lesense_fixture
