#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "zovovover/model/definitionmanager.h"

// The process-wide definition manager, made once for the whole test program.
class DefinitionsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { manager = std::make_unique<DefinitionManager>(); }
    void TearDown() override { manager.reset(); }

private:
    std::unique_ptr<DefinitionManager> manager;
};
