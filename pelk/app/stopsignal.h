#pragma once
// A stop request that the blocking waits of one thread watch. A thread names
// the signal it answers to (setCurrentStopSignal); the waits below it (an
// SNMP reply, the CUPS URI resolution, a status reader's pause) then end as
// soon as another thread raises that signal, without polling in slices.
#include <atomic>

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread; wakes every wait on this signal at once.
    void raise();
    // Lowers the signal again (the same thread can be started anew).
    void clear();
    bool raised() const { return flag.load(std::memory_order_acquire); }

    // Waits up to ms (monotonic clock; < 0: no limit) for the signal;
    // true when it was raised.
    bool wait(int ms) const;
    // Waits until fd is readable, the signal is raised or ms passes:
    // 1 readable, 0 time-out, -1 stopped or a poll error.
    int waitReadable(int fd, int ms) const;

private:
    int efd = -1;
    std::atomic<bool> flag{false};
};

// The calling thread's stop signal; null when it has none.
StopSignal* currentStopSignal();
void setCurrentStopSignal(StopSignal* signal);

// True when the calling thread's signal is raised or its QThread was asked
// to stop (requestInterruption).
bool currentThreadStopRequested();

// waitReadable on the calling thread's signal; a plain poll without one.
int waitReadableOrStop(int fd, int ms);
// Sleeps ms unless the calling thread is asked to stop; false when stopped.
bool sleepUnlessStopped(int ms);
