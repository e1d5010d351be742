#pragma once
// A worker thread must never be destroyed while it runs, nor its file closed: what is released after a
// worker is released once it has ended.

#include <functional>

class QObject;
class QThread;

namespace commander {

// Runs `action` in `context`'s thread once `thread` has ended: at once when it has (or never started),
// else from the event loop after its end. Never runs when `context` is destroyed first.
void whenThreadEnded(QThread *thread, QObject *context, std::function<void()> action);

} // namespace commander
