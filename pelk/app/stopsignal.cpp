/*
 * Lets one thread interrupt another's blocking waits. A StopSignal pairs an atomic flag, which
 * holds the answer, with an eventfd, which wakes poll. The free functions apply the signal stored
 * for the calling thread, and fall back to QThread's interruption request when there is none.
 */
#include "app/stopsignal.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Each thread has its own pointer, which is not owned: it must be replaced or set to null before
// the signal is destroyed.
thread_local StopSignal* tCurrent = nullptr;

// poll() over the fds until one is readable or the deadline passes,
// restarting after signals with the time that is left.
int pollUntil(pollfd* fds, nfds_t n, int ms)
{
    QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(ms));
    for (;;) {
        qint64 left = deadline.remainingTime();
        // A Forever deadline reports -1, which poll takes as no limit. Longer finite times are
        // clamped to what its int argument can hold.
        int timeout = left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, INT32_MAX));
        int r = ::poll(fds, n, timeout);
        if (r >= 0)
            return r;
        if (errno != EINTR)
            return -1;
    }
}

}  // namespace

// Non-blocking, so that clear returns at once when there is nothing to read.
StopSignal::StopSignal() : efd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (efd >= 0)
        ::close(efd);
}

void StopSignal::raise()
{
    // The flag goes up before the wake-up, because a woken waiter decides by raised().
    flag.store(true, std::memory_order_release);
    if (efd >= 0) {
        uint64_t one = 1;
        ssize_t w = ::write(efd, &one, sizeof one);
        (void)w;  // the counter only saturates; the flag already tells
    }
}

void StopSignal::clear()
{
    flag.store(false, std::memory_order_release);
    if (efd >= 0) {
        uint64_t value = 0;
        ssize_t r = ::read(efd, &value, sizeof value);
        (void)r;  // EAGAIN when it was not raised
    }
}

bool StopSignal::wait(int ms) const
{
    if (raised())
        return true;
    if (efd < 0) {
        // No eventfd: plain sleep in short slices.
        QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(ms));
        while (!raised() && !deadline.hasExpired())
            QThread::msleep(static_cast<unsigned long>(qBound<qint64>(1, deadline.remainingTime(), 50)));
        return raised();
    }
    pollfd p{efd, POLLIN, 0};
    // The eventfd is polled but not read, so it stays readable for other waiters until clear
    // drains it.
    pollUntil(&p, 1, ms);
    return raised();
}

int StopSignal::waitReadable(int fd, int ms) const
{
    if (raised())
        return -1;
    pollfd p[2] = {{fd, POLLIN, 0}, {efd, POLLIN, 0}};
    int r = pollUntil(p, efd >= 0 ? 2 : 1, ms);
    // A stop wins even when fd became readable at the same moment.
    if (r < 0 || raised())
        return -1;
    if (r == 0)
        return 0;
    // Errors and hang-ups count as readable, so the caller meets them in its own read. Other
    // events, such as POLLNVAL for an invalid fd, give -1.
    return (p[0].revents & (POLLIN | POLLERR | POLLHUP)) ? 1 : -1;
}

StopSignal* currentStopSignal()
{
    return tCurrent;
}

void setCurrentStopSignal(StopSignal* signal)
{
    tCurrent = signal;
}

bool currentThreadStopRequested()
{
    if (tCurrent && tCurrent->raised())
        return true;
    QThread* t = QThread::currentThread();
    return t && t->isInterruptionRequested();
}

int waitReadableOrStop(int fd, int ms)
{
    if (tCurrent)
        return tCurrent->waitReadable(fd, ms);
    if (currentThreadStopRequested())
        return -1;
    pollfd p{fd, POLLIN, 0};
    int r = pollUntil(&p, 1, ms);
    if (r < 0)
        return -1;
    return r == 0 ? 0 : 1;
}

bool sleepUnlessStopped(int ms)
{
    if (tCurrent)
        return !tCurrent->wait(ms);
    if (currentThreadStopRequested())
        return false;
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
    return !currentThreadStopRequested();
}
