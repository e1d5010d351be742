#pragma once

#include <gtest/gtest.h>

#include <memory>

class QApplication;

namespace zktest {

// One QApplication for the whole test program, made before the first test and ended after the last:
// register it with testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment).
class ApplicationEnvironment : public testing::Environment
{
public:
    ApplicationEnvironment();
    ~ApplicationEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QApplication> application;
};

} // namespace zktest
