// The per-thread stop signal that blocking waits watch.
#include "app/stopsignal.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Each kind of wait runs in its own thread against a ten-minute limit, and raise() must end it
// with its own answer: wait() gives true, waitReadableOrStop() gives -1 and sleepUnlessStopped()
// gives false, since the sleep was cut short.
TEST(StopSignal, ARaiseFromAnotherThreadEndsEveryKindOfWait)
{
    enum Kind { Wait, Readable, Sleep };
    for (Kind kind : {Wait, Readable, Sleep}) {
        StopSignal stop;
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0);
        std::atomic<int> result{99};
        std::atomic<bool> waiting{false};
        std::thread t([&] {
            // waitReadableOrStop() and sleepUnlessStopped() take no signal argument, so they find
            // this one through the thread's current stop signal.
            setCurrentStopSignal(&stop);
            waiting = true;
            switch (kind) {
            case Wait: result = stop.wait(10 * 60 * 1000) ? 1 : 0; break;
            case Readable: result = waitReadableOrStop(fds[0], 10 * 60 * 1000); break;
            case Sleep: result = sleepUnlessStopped(10 * 60 * 1000) ? 1 : 0; break;
            }
            setCurrentStopSignal(nullptr);
        });
        // The flag is set just before the wait begins, so raise() may come first; the signal stays
        // raised until clear(), so the wait still ends.
        while (!waiting)
            QThread::msleep(1);
        stop.raise();
        t.join();  // a wait that ignored the signal would hold this for ten minutes
        EXPECT_EQ(result, kind == Wait ? 1 : kind == Readable ? -1 : 0) << kind;
        close(fds[0]);
        close(fds[1]);
    }
}

TEST(StopSignal, ReadableTimeOutAndClear)
{
    StopSignal stop;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0);
    EXPECT_EQ(stop.waitReadable(fds[0], 0), 0) << "nothing to read yet";
    // This one byte is never read, so the socket stays readable for the later checks.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(stop.waitReadable(fds[0], 1000), 1);
    stop.raise();
    EXPECT_TRUE(stop.raised());
    EXPECT_EQ(stop.waitReadable(fds[0], 1000), -1) << "a raised signal wins over data";
    EXPECT_TRUE(stop.wait(0));
    stop.clear();
    EXPECT_FALSE(stop.raised());
    EXPECT_FALSE(stop.wait(0));
    EXPECT_EQ(stop.waitReadable(fds[0], 1000), 1) << "cleared: the data is seen again";
    // Without a signal of its own a thread still honours its interruption request.
    EXPECT_FALSE(currentThreadStopRequested());
    close(fds[0]);
    close(fds[1]);
}
