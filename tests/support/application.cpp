#include "application.h"

#include <QApplication>
#include <QElapsedTimer>

namespace zktest {

ApplicationEnvironment::ApplicationEnvironment() = default;
ApplicationEnvironment::~ApplicationEnvironment()
{
    // Still here when the process ends inside a test (exit() from the code under test, a death test's child):
    // the windows of that test are alive, and taking the application down under them crashes the exit.
    (void)m_application.release();
}

void ApplicationEnvironment::SetUp()
{
    static int argc = 1;
    static char name[] = "zk-test";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        m_application = std::make_unique<QApplication>(argc, argv);
}

void ApplicationEnvironment::TearDown() { m_application.reset(); }

bool processUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace zktest
