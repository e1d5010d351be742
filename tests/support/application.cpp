#include "application.h"

#include <QApplication>

namespace zktest {

ApplicationEnvironment::ApplicationEnvironment() = default;
ApplicationEnvironment::~ApplicationEnvironment() = default;

void ApplicationEnvironment::SetUp()
{
    static int argc = 1;
    static char name[] = "zk-test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        application = std::make_unique<QApplication>(argc, argv);
}

void ApplicationEnvironment::TearDown() { application.reset(); }

} // namespace zktest
