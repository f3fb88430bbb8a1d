// The model query of AddDevice against devsim's SNMP agent in the printer
// namespace, from the client namespace, while the thread's event loop keeps
// serving a timer. Needs root.
#include "discovery/adddevice.h"
#include "discovery/mdns.h"
#include "discovery/snmp.h"
#include "netns.h"
#include "run_command.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace testsupport;

namespace {

class ModelQuery : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(pair.create(&why)) << why;
        SnmpClientTimings t;
        t.connectMs = 200;
        t.replyMs = 400;
        t.v3TimeoutMs = 200;
        t.v3Retries = 0;
        t.v3DiscoverPauseMs = 10;
        t.v3RequestPauseMs = 10;
        setSnmpClientTimings(t);
        dir = make_temp_dir("pelk-model-query");
        // Until the links' own IPv6 addresses have passed their duplicate
        // check, neighbour discovery cannot run and the first IPv6 packets are lost.
        for (int i = 0; i < 100; ++i) {
            const std::string c = pair.runIn(pair.client(), {"ip", "-6", "addr", "show", "tentative"}).out;
            const std::string p = pair.runIn(pair.printer(), {"ip", "-6", "addr", "show", "tentative"}).out;
            if (c.empty() && p.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void TearDown() override {
        stopAgent();
        setSnmpClientTimings(SnmpClientTimings());
        if (!dir.empty()) remove_tree(dir);
    }
    bool startAgent(const std::string& model) {
        stopAgent();
        const std::string log = dir + "/devsim" + std::to_string(++starts) + ".log";
        lastLog = log;
        pid = pair.spawnIn(pair.printer(),
                           {bin_path("devsim"), "--address", NetnsPair::kPrinter4, "--snmp-address", NetnsPair::kPrinter6,
                            "--port", "0", "--snmp-port", "161", "--model", model, "--quiet"},
                           {}, log);
        for (int i = 0; i < 200 && pid > 0; ++i) {
            const std::string text = read_file(log);
            if (text.find("snmp on fd42::2") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    void stopAgent() {
        if (pid > 0) stop_process(pid);
        pid = -1;
    }
    struct Outcome {
        bool got = false;
        bool isSupport = false;
        QString model;
        int ticks = 0;
    };
    // Pool threads keep the namespace of the thread that made them: these are
    // made in the client namespace and never expire, so the query itself can
    // run on the main thread with its event loop and a timer.
    void primePool(QThreadPool& pool, int threads) {
        pool.setExpiryTimeout(-1);
        pool.setMaxThreadCount(threads);
        ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
            // Not waitForDone: that would end the threads.
            QSemaphore started, go, done;
            for (int i = 0; i < threads; ++i)
                pool.start([&] {
                    started.release();
                    go.acquire();
                    done.release();
                });
            started.acquire(threads);
            go.release(threads);
            done.acquire(threads);
        }));
    }
    // One query; counts the ticks of a 5 ms GUI timer while it runs.
    Outcome query(const char* ip) {
        Outcome o;
        QThreadPool pool;
        primePool(pool, 4);
        safeAllInterfacesInvalidate();
        AddDevice::setThreadPool(&pool);
        {
            AddDevice dev;
            QSignalSpy spy(&dev, &AddDevice::modelNameGotten);
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&o] { ++o.ticks; });
            tick.start(5);
            dev.getNetDeviceModelName(QString::fromLatin1(ip));
            o.got = spy.wait(30000);
            if (o.got) {
                o.isSupport = spy.at(0).at(0).toBool();
                o.model = spy.at(0).at(1).toString();
            }
            pool.waitForDone();
        }
        AddDevice::setThreadPool(nullptr);
        return o;
    }

    NetnsPair pair;
    std::string dir, lastLog;
    int starts = 0;
    pid_t pid = -1;
};

}  // namespace

TEST_F(ModelQuery, SupportedUnsupportedAndNoAgentOverIpv4AndIpv6) {
    struct Case {
        const char* agentModel;  // nullptr: no agent
        bool isSupport;
        const char* model;
    };
    const Case cases[] = {
        {"Zelmar PZ3004DW", true, "Zelmar PZ3004DW"},
        {"Quorin X1", false, "Quorin X1"},
        {nullptr, true, ""},
    };
    for (const Case& c : cases) {
        if (c.agentModel)
            ASSERT_TRUE(startAgent(c.agentModel)) << read_file(lastLog);
        else
            stopAgent();
        for (const char* ip : {NetnsPair::kPrinter4, NetnsPair::kPrinter6}) {
            const Outcome o = query(ip);
            ASSERT_TRUE(o.got) << ip;
            EXPECT_EQ(o.isSupport, c.isSupport) << ip << " " << (c.agentModel ? c.agentModel : "no agent");
            EXPECT_EQ(o.model.toStdString(), c.model) << ip;
        }
    }
    // A host that takes the request and never answers: the answer comes after
    // the client's wait, and the GUI thread's timer fired all along.
    const pid_t silent = pair.spawnIn(pair.printer(), {"/usr/bin/python3", "-c",
                                                       "import socket, time\n"
                                                       "s = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)\n"
                                                       "s.bind(('::', 161))\n"
                                                       "print('bound', flush=True)\n"
                                                       "time.sleep(120)\n"},
                                      {}, dir + "/silent.log");
    ASSERT_GT(silent, 0);
    for (int i = 0; i < 200 && read_file(dir + "/silent.log").find("bound") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (const char* ip : {NetnsPair::kPrinter4, NetnsPair::kPrinter6}) {
        const Outcome o = query(ip);
        ASSERT_TRUE(o.got) << ip;
        EXPECT_TRUE(o.isSupport) << ip;
        EXPECT_EQ(o.model.toStdString(), "") << ip;
        EXPECT_GT(o.ticks, 5) << "the GUI thread went on serving its timer during the query";
    }
    stop_process(silent);
}

TEST_F(ModelQuery, AnInstanceDestroyedMidQueryOrMidSearchLeavesItsTasksSound) {
    MdnsTimings t;
    t.queryMs = 50;
    t.followUpMs = 100;
    t.followUpGapMs = 50;
    t.endMs = 300;
    t.pollMs = 10;
    setMdnsTimings(t);
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        QThreadPool pool;
        AddDevice::setThreadPool(&pool);
        for (int i = 0; i < 3; ++i) {
            auto* dev = new AddDevice;
            dev->getNetDeviceModelName(QString::fromLatin1(NetnsPair::kPrinter4));
            delete dev;
            dev = new AddDevice;
            dev->searchDevice(2);
            delete dev;
        }
        pool.waitForDone();
        QCoreApplication::processEvents();
        AddDevice::setThreadPool(nullptr);
    }));
    setMdnsTimings(MdnsTimings());
    gStopFlag.store(false);
}
