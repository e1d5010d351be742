#pragma once

#include <gtest/gtest.h>

#include <functional>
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
    std::unique_ptr<QApplication> m_application;
};

// Runs the event loop until `done` holds; false when it still does not after `limitMs` of real time, so a
// test that would otherwise hang fails instead.
bool processUntil(const std::function<bool()> &done, int limitMs = 60000);

} // namespace zktest
