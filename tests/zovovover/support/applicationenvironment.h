#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

// One application object of the given kind for the whole test program (offscreen), made before
// the first test: QGuiApplication where states make their pictures, QApplication for widgets.
template<typename Application>
class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "zovovover-test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = std::make_unique<Application>(argc, argv);
    }
    void TearDown() override { app.reset(); }

private:
    std::unique_ptr<Application> app;
};
