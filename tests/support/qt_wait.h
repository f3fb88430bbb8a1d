#pragma once
// Waiting in Qt tests: the event loop keeps serving queued signals and timers
// until the condition holds, with a bound so that a fault fails instead of hanging.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace testsupport {

inline bool spin_until(const std::function<bool()>& done, int boundMs = 20000)
{
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace testsupport
