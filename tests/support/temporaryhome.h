#pragma once

#include <gtest/gtest.h>

#include <QString>

namespace zktest {

// A temporary folder as HOME and as the working folder of the whole test program, made before the first
// test; after the last the working folder is the root again and the folder is removed. Register it with
// testing::AddGlobalTestEnvironment before the environments that use the folder.
class TemporaryHomeEnvironment : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

// The folder of the TemporaryHomeEnvironment; empty outside it.
QString temporaryHome();

} // namespace zktest
