#pragma once

#include <gtest/gtest.h>

#include "zovovover/ui/componentpanels.h"

// Components build their settings panels as the program's do.
class ComponentPanelsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { installComponentPanels(); }
    void TearDown() override { installSettingsPanelBuilder(nullptr); }
};
