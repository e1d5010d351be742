#include "commander/flash/workerend.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace commander {

void whenThreadEnded(QThread *thread, QObject *context, std::function<void()> action)
{
    if (!thread || thread->isFinished() || !thread->isRunning()) {
        if (thread)
            thread->wait();
        action();
        return;
    }
    // Connected before the second look, so an end between the two is not missed; whichever comes first
    // runs the action, once.
    auto ran = std::make_shared<bool>(false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto run = [thread, action, ran, connection] {
        if (*ran)
            return;
        *ran = true;
        QObject::disconnect(*connection);
        // finished() is emitted from the thread's last steps: let it leave them.
        thread->wait();
        action();
    };
    *connection = QObject::connect(thread, &QThread::finished, context, run, Qt::QueuedConnection);
    if (thread->isFinished())
        run();
}

} // namespace commander
