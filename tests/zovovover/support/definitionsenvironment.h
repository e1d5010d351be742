#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "zovovover/model/definitionmanager.h"

// The process-wide definition manager, made once for the whole test program however many of its
// files ask for it.
class DefinitionsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!DefinitionManager::instance())
            m_manager = std::make_unique<DefinitionManager>();
    }
    void TearDown() override { m_manager.reset(); }

private:
    std::unique_ptr<DefinitionManager> m_manager;
};
