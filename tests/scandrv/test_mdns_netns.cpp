// The DNS-SD module on real links, inside a namespace pair: the DNS-SD finder and the
// discovery against avahi-daemon in the printer namespace, and the module's responder seen
// (and then lost on its goodbye) by a python3-zeroconf browser and by the module's dump.
// Needs root; skips elsewhere.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dnssd_finder.h"
#include "driver_log.h"
#include "mdns_api.h"
#include "mdns_peers.h"
#include "netns.h"
#include "run_command.h"
#include "temp_home.h"

using namespace testsupport;
using mdnstest::TestService;

namespace {

// Waits (bounded) for a word in a file; the bound only keeps a broken run from hanging.
bool waitFor(const std::string& file, const std::string& word, int ms = 30000) {
    // Counts the sleeps and not the time spent reading, so the default 30000 ms means 600 tries
    // and can last somewhat longer.
    for (int waited = 0; waited < ms; waited += 50) {
        if (read_file(file).find(word) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The driver log of the whole run: written (appending) by every thread of the module,
// read through a handle of its own from where each test began.
const std::string& runLog() {
    // Built once, on the first call, and before the atexit call below. Exit handlers run in
    // reverse order, so the folder is removed while this string still exists.
    static const std::string folder = make_temp_dir("scandrv-mdns-log");
    static const std::string path = [] {
        const std::string p = folder + "/driver.log";
        // Append mode puts every write at the end of the file, whichever thread makes it.
        FILE* f = std::fopen(p.c_str(), "a");
        log_set_streams(f, f, f);
        std::atexit([] { remove_tree(folder); });
        return p;
    }();
    return path;
}

// Gives each test its own namespace pair and folder, with default waits. The log file is shared by
// the whole run, so a test sees its own part through driverLog().
class MdnsNetns : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip or a failed assert here returns before dir is set, and TearDown still runs. That
        // is why TearDown tests dir for empty.
        if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(pair.create(&why)) << why;
        // Until the links' own IPv6 addresses have passed their duplicate check, IPv6
        // multicast cannot leave them.
        for (int i = 0; i < 100; ++i) {
            // "tentative" lists just the addresses still being checked, so empty output from both
            // sides ends the wait. After 100 rounds the test goes on regardless.
            const std::string c = pair.runIn(pair.client(), {"ip", "-6", "addr", "show", "tentative"}).out;
            const std::string p = pair.runIn(pair.printer(), {"ip", "-6", "addr", "show", "tentative"}).out;
            if (c.empty() && p.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // mdnsWaits() hands out shared settings that tests shorten. They are reset before and
        // after each test, so a short wait in one cannot change the next.
        mdnsWaits() = MdnsWaits();
        dir = make_temp_dir("scandrv-mdns");
        // Taken last, so that entries of earlier tests stay out of driverLog().
        logStart = read_file(runLog()).size();
    }
    void TearDown() override {
        mdnsWaits() = MdnsWaits();
        if (!dir.empty()) remove_tree(dir);
    }
    // Text logged since SetUp took its mark, or an empty string if the log has not grown since.
    std::string driverLog() const {
        const std::string text = read_file(runLog());
        return text.size() > logStart ? text.substr(logStart) : std::string();
    }

    NetnsPair pair;
    std::string dir;
    // Byte offset into the shared log file.
    size_t logStart = 0;
};

TEST_F(MdnsNetns, TheFinderListsTheSupportedPrinterOncePerAddress) {
    std::string why;
    if (!mdnstest::AvahiResponder::available(&why)) GTEST_SKIP() << why;
    mdnstest::AvahiResponder avahi;
    // Four instances on one host. The first two share a supported model, which gives the
    // once-per-address rule a duplicate to drop. The third has a model that is not supported, and
    // the fourth has no usb_MDL at all.
    const std::vector<TestService> services = {
        {"Office scanner", {"_printer._tcp"}, {"usb_MFG=Zelmar", "usb_MDL=ZX4000DNF"}, 515},
        {"Office scanner fax", {"_printer._tcp"}, {"usb_MFG=Zelmar", "usb_MDL=ZX4000DNF"}, 516},
        {"Other make", {"_printer._tcp"}, {"usb_MFG=Quorin", "usb_MDL=QX900"}, 517},
        {"No model", {"_printer._tcp"}, {"usb_MFG=Zelmar"}, 518},
    };
    ASSERT_TRUE(avahi.start(pair, services, {NetnsPair::kPrinterIf}, &why)) << why;

    std::vector<ZELMAR_Scanner> found;
    std::vector<std::string> types;
    // A socket belongs to the network namespace of the thread that creates it, so the finder has
    // to be called on a thread inside the client namespace.
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        ZELMAR_Scanner* list = nullptr;
        const int n = NET_FindDNSSDScanners(&list);
        // The caller owns the array and releases it with delete[], so the records are copied out
        // first.
        found.assign(list, list + n);
        delete[] list;
        EXPECT_EQ(mdns_discovery(&types), 0);
    }));
    const std::string text = driverLog();
    std::map<std::string, int> perAddress;
    for (const auto& r : found) {
        SCOPED_TRACE(r.ipaddress);
        ++perAddress[r.ipaddress];
        EXPECT_STREQ(r.brandName, "Zelmar");
        EXPECT_STREQ(r.modelName, "ZX4000DNF");
        EXPECT_EQ(r.type_io, 2);
        EXPECT_EQ(r.port, 53010);
        EXPECT_TRUE(r.isSupportADF && r.isRightRearBP && r.isSupportDADF);
        EXPECT_EQ(std::string(r.deviceURI), std::string("socket://") + r.ipaddress);
        EXPECT_EQ(std::string(r.harmonyOSDeviceURI), std::string("tcp ") + r.ipaddress + " 53010-ZX4000DNF");
    }
    // Indexing a map adds a zero entry for a missing key, so an address that was not found reads
    // as 0 and fails here.
    EXPECT_EQ(perAddress[NetnsPair::kPrinter4], 1) << text << avahi.log();
    EXPECT_EQ(perAddress[NetnsPair::kPrinter6], 1) << text;
    // Covers whatever further addresses the printer answered from: there may be more than the two
    // named above, but none may appear twice.
    for (const auto& [address, count] : perAddress) EXPECT_EQ(count, 1) << address;
    // Both instances and the other make answered; only the supported model was kept.
    EXPECT_NE(text.find("Not a supported model: QX900 at 198.51.100.2"), std::string::npos) << text;
    EXPECT_NE(text.find("fromaddrstrWithoutPort=198.51.100.2"), std::string::npos);
    EXPECT_NE(text.find("Read "), std::string::npos);
    EXPECT_NE(text.find(" for mDNS query"), std::string::npos) << text;
    EXPECT_NE(text.find("Local IPv4 address: 198.51.100.1:"), std::string::npos);
    EXPECT_NE(text.find("Local IPv6 address: [fd42::1]:"), std::string::npos);
    EXPECT_NE(std::find(types.begin(), types.end(), "_printer._tcp.local."), types.end()) << text;

    // The same through scanhost's finder command.
    const CommandResult run = pair.runIn(pair.client(), {bin_path("scanhost"), "--finder", "dnssd"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("dnssd\tbrand=Zelmar\tmodel=ZX4000DNF\taddress=198.51.100.2\ttype_io=2\tport=53010\t"
                           "deviceURI=socket://198.51.100.2\tharmonyOSDeviceURI=tcp 198.51.100.2 53010-ZX4000DNF\t"
                           "adf=1\trearbp=1\tdadf=1\n"),
              std::string::npos)
        << run.out;
    // Compared with the count from the in-process call and not with a fixed number, since the set
    // of addresses may vary. The text stops at "record", so it fits the singular and the plural.
    EXPECT_NE(run.out.find("dnssd: " + std::to_string(found.size()) + " record"), std::string::npos) << run.out;
}

TEST_F(MdnsNetns, TheFinderAlsoReadsZeroconfReplies) {
    std::string why;
    if (!mdnstest::ZeroconfResponder::available(&why)) GTEST_SKIP() << why;
    mdnstest::ZeroconfResponder zeroconf;
    // Bound to the IPv4 address alone, so one supported service has to give exactly one record,
    // unlike the avahi test, which expects an IPv6 one as well.
    ASSERT_TRUE(zeroconf.start(pair,
                               {{"Lab scanner", {"_printer._tcp"}, {"usb_MFG=Zelmar", "usb_MDL=ZX2100"}, 515},
                                {"Lab other", {"_printer._tcp"}, {"usb_MFG=Quorin", "usb_MDL=QX1"}, 516}},
                               {NetnsPair::kPrinter4}, &why))
        << why;
    std::vector<ZELMAR_Scanner> found;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        ZELMAR_Scanner* list = nullptr;
        const int n = NET_FindDNSSDScanners(&list);
        found.assign(list, list + n);
        delete[] list;
    }));
    // An assert and not an expect, because found[0] is read next.
    ASSERT_EQ(found.size(), 1u) << driverLog() << zeroconf.log();
    EXPECT_STREQ(found[0].ipaddress, NetnsPair::kPrinter4);
    EXPECT_STREQ(found[0].modelName, "ZX2100");
    EXPECT_STREQ(found[0].harmonyOSDeviceURI, "tcp 198.51.100.2 53010-ZX2100");
}

// The order matters: browser and dump must be listening before the service starts, or its announce
// could be missed, and must still be running when it stops, so that its goodbye is seen.
TEST_F(MdnsNetns, TheResponderIsBrowsedWithItsTxtAndItsGoodbyeRemovesIt) {
    std::string why;
    if (!mdnstest::ZeroconfResponder::available(&why)) GTEST_SKIP() << why;
    // The browser in the printer namespace: prints each service it resolves and each it loses.
    const std::string script = dir + "/browse.py";
    write_file(script,
               "import sys, time\n"
               "from zeroconf import Zeroconf, ServiceBrowser, ServiceStateChange, IPVersion\n"
               "zc = Zeroconf(interfaces=['" + std::string(NetnsPair::kPrinter4) + "'], ip_version=IPVersion.V4Only)\n"
               "def changed(zeroconf, service_type, name, state_change):\n"
               "    if state_change is ServiceStateChange.Removed:\n"
               "        print('removed', name, flush=True)\n"
               "        return\n"
               "    info = zeroconf.get_service_info(service_type, name, timeout=5000)\n"
               "    if info is None: return\n"
               "    txt = ' '.join(k.decode() + '=' + (v or b'').decode() for k, v in sorted(info.properties.items()))\n"
               "    print('resolved', name, info.port, info.server, ','.join(info.parsed_addresses()), txt, flush=True)\n"
               "print('browsing', flush=True)\n"
               "ServiceBrowser(zc, '_printer._tcp.local.', handlers=[changed])\n"
               "time.sleep(120)\n");
    const std::string browserLog = dir + "/browse.log";
    // Runs in the background with its output in browserLog. The script's last line sleeps 120
    // seconds, so the process ends by itself if nobody stops it.
    const pid_t browser = pair.spawnIn(pair.printer(), {"/usr/bin/python3", script}, {}, browserLog);
    ASSERT_GT(browser, 0);
    ASSERT_TRUE(waitFor(browserLog, "browsing"));

    // The dump in the printer namespace too: it sees the announce and the goodbye.
    std::atomic<bool> stopDump{false}, stopService{false};
    const std::string dumpFile = dir + "/dump.txt";
    FILE* dumpOut = std::fopen(dumpFile.c_str(), "w");
    std::thread dump, service;
    int dumpResult = -1, serviceResult = -1;
    ASSERT_TRUE(pair.runOnThreadIn(pair.printer(), [&] {
        // A new thread inherits the network namespace of the thread that starts it. Starting dump
        // from inside runOnThreadIn therefore leaves it in the printer namespace after this call
        // has returned.
        dump = std::thread([&] { dumpResult = mdns_dump(dumpOut, &stopDump); });
    }));
    // Waits up to 600 times 50 ms for the dump's log line about its sockets. The service starts
    // after that, so the dump can catch the first announce.
    for (int i = 0; i < 600 && driverLog().find("for mDNS dump") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mdnsWaits().responderTick = 20;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        service = std::thread([&] {
            serviceResult = mdns_service_run(MdnsService{"scantest", "_printer._tcp.local.", 53010}, &stopService);
        });
    }));
    // The results are kept and checked further down. An assert here would return while the threads
    // are still joinable, and destroying a joinable std::thread ends the whole process.
    const bool resolved = waitFor(browserLog, "resolved scantest._printer._tcp.local.");
    stopService = true;
    // Once the join returns, mdns_service_run has finished and serviceResult may be read without a
    // race.
    service.join();
    const bool removed = waitFor(browserLog, "removed scantest._printer._tcp.local.");
    // The dump is stopped after the wait for the browser's "removed" line, which gives the goodbye
    // time to reach both listeners.
    stopDump = true;
    dump.join();
    // Must follow the join, since the dump thread writes to this stream. Closing it also flushes
    // the text that read_file is about to read.
    std::fclose(dumpOut);
    stop_process(browser);

    const std::string browsed = read_file(browserLog), dumped = read_file(dumpFile), text = driverLog();
    EXPECT_EQ(serviceResult, 0) << text;
    EXPECT_EQ(dumpResult, 0) << text;
    ASSERT_TRUE(resolved) << browsed << text;
    EXPECT_NE(browsed.find("resolved scantest._printer._tcp.local. 53010 scantest.local. 198.51.100.1"), std::string::npos)
        << browsed;
    // The script sorts the properties by key, so "other" comes before "test" here, while the dump
    // below shows them in the order they were sent.
    EXPECT_NE(browsed.find(" other=value test=1\n"), std::string::npos) << browsed;
    EXPECT_TRUE(removed) << browsed;
    EXPECT_NE(text.find("Sending announce"), std::string::npos);
    EXPECT_NE(text.find("Sending goodbye"), std::string::npos);
    // Class 0x8001 is class 1 with the mDNS cache-flush bit, used for records that one host alone
    // owns. The PTR below is shared between hosts and goes without that bit, and its ttl of 0 is
    // the goodbye.
    EXPECT_NE(dumped.find("answer scantest._printer._tcp.local. TXT test = 1 other = value class 0x8001 ttl 120"),
              std::string::npos)
        << dumped;
    EXPECT_NE(dumped.find("answer _printer._tcp.local. PTR scantest._printer._tcp.local. class 0x0001 ttl 0"),
              std::string::npos)
        << dumped;
}

// Gathers dump lines from collectLines. has() looks for a part of any line, and all() joins the
// lines for failure messages.
struct Lines {
    std::vector<std::string> lines;
    bool has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string t;
        for (const auto& l : lines) t += l + "\n";
        return t;
    }
};

// Record callback for mdns_query; user must point to a Lines. The text is made at once because the
// record refers to its data by offset, which means nothing without msg.
int collectLines(int, const sockaddr* from, socklen_t fromLength, const uint8_t* msg, size_t size,
                 const MdnsRecord& r, void* user) {
    static_cast<Lines*>(user)->lines.push_back(mdns_record_text(msg, size, r, from, fromLength));
    return 0;
}

TEST_F(MdnsNetns, AQueryOfEachTypeIsAnsweredByTheResponderToItsOwnPort) {
    std::atomic<bool> stop{false};
    int result = -1;
    std::thread service;
    mdnsWaits().responderTick = 20;
    mdnsWaits().replyQuiet = 500;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        // The type is given without ".local." here and with it in the goodbye test. The names in
        // the replies must be the same either way.
        service = std::thread(
            [&] { result = mdns_service_run(MdnsService{"scantest", "_printer._tcp", 53010}, &stop); });
    }));
    // A query sent before the responder is up would go unanswered, so the announce in the log is
    // awaited first.
    for (int i = 0; i < 600 && driverLog().find("Sending announce") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Lines got;
    int records = -1;
    ASSERT_TRUE(pair.runOnThreadIn(pair.printer(), [&] {
        // One question for each record type the responder serves, and a last one for a name it
        // does not own.
        records = mdns_query({{"_printer._tcp.local.", kMdnsTypePTR},
                              {"scantest._printer._tcp.local.", kMdnsTypeSRV},
                              {"scantest._printer._tcp.local.", kMdnsTypeTXT},
                              {"scantest.local.", kMdnsTypeA},
                              {"scantest.local.", kMdnsTypeAAAA},
                              {"nobody.local.", kMdnsTypeANY}},
                             collectLines, &got);
    }));
    // Stopping and joining come before the checks, so that no failed assert can leave the thread
    // joinable.
    stop = true;
    service.join();
    EXPECT_EQ(result, 0);
    // The return value counts records handed to the callback, echoed questions included, so it
    // must equal the number of lines.
    EXPECT_EQ(records, int(got.lines.size()));
    // One-shot replies: the question echoed, short lifetimes, no cache-flush bits.
    for (const char* part : {
             "198.51.100.1:5353 : question scantest.local. AAAA class 0x0001",
             "198.51.100.1:5353 : answer _printer._tcp.local. PTR scantest._printer._tcp.local. class 0x0001 ttl 10",
             "answer scantest._printer._tcp.local. SRV scantest.local. priority 0 weight 0 port 53010 class 0x0001 ttl 10",
             "answer scantest._printer._tcp.local. TXT test = 1 other = value class 0x0001 ttl 10",
             "answer scantest.local. A 198.51.100.1 class 0x0001 ttl 10",
             "answer scantest.local. AAAA fd42::1 class 0x0001 ttl 10",
             "[fd42::1]:5353 : answer scantest._printer._tcp.local. SRV",
         })
        EXPECT_TRUE(got.has(part)) << part << "\n" << got.all();
    // Echoed questions are collected too, so this also shows that the unknown name drew no reply
    // repeating it.
    EXPECT_FALSE(got.has("nobody")) << got.all();
    EXPECT_NE(driverLog().find("Read " + std::to_string(records) + " records"), std::string::npos);
}

TEST_F(MdnsNetns, AtMost32SocketsAreOpened) {
    // Forty addresses on one interface give more candidates than the socket limit allows.
    for (int i = 1; i <= 40; ++i) {
        std::string error;
        ASSERT_TRUE(pair.ip(pair.client(), {"addr", "add", "198.51.101." + std::to_string(i) + "/32", "dev",
                                            NetnsPair::kClientIf},
                            &error))
            << error;
    }
    int all = 0, few = 0;
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] {
        // Room for 64 is more than the limit, so the first count is held down by the module and
        // not by the array. In the second call the capacity of 3 is the smaller bound, and it
        // wins.
        int fds[64];
        all = mdns_open_sockets(fds, 64, 0);
        mdns_close_sockets(fds, all);
        few = mdns_open_sockets(fds, 3, kMdnsPort);
        mdns_close_sockets(fds, few);
    }));
    EXPECT_EQ(all, kMdnsMaxSockets);
    EXPECT_EQ(few, 3);
}

TEST_F(MdnsNetns, DatagramsFromOffTheLinkAreIgnored) {
    std::string error;
    // The printer gets a second address outside the link's subnet, to send from.
    ASSERT_TRUE(pair.ip(pair.printer(), {"addr", "add", "203.0.113.5/32", "dev", NetnsPair::kPrinterIf}, &error))
        << error;
    // Without a route back to that address, reverse-path filtering in the client's kernel could
    // drop the datagram before the module sees it.
    ASSERT_TRUE(pair.ip(pair.client(), {"route", "add", "203.0.113.5/32", "dev", NetnsPair::kClientIf}, &error))
        << error;
    std::atomic<bool> stop{false};
    const std::string dumpFile = dir + "/dump.txt";
    FILE* out = std::fopen(dumpFile.c_str(), "w");
    std::thread dump;
    mdnsWaits().responderTick = 20;
    // The inner thread inherits the client namespace from the outer one, as in the goodbye test.
    ASSERT_TRUE(pair.runOnThreadIn(pair.client(), [&] { dump = std::thread([&] { mdns_dump(out, &stop); }); }));
    // The datagrams are sent once, so the dump's sockets must be open first.
    for (int i = 0; i < 600 && driverLog().find("for mDNS dump") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The same answer from an address outside the link's subnet, then from one inside it.
    const std::string send =
        "import socket, sys\n"
        "def reply(key):\n"
        "    txt = bytes([len(key)]) + key\n"
        "    return (bytes.fromhex('000084000000000100000000') + b'\\x01x\\x05local\\x00' +\n"
        "            bytes.fromhex('00100001000000780000')[:8] + len(txt).to_bytes(2, 'big') + txt)\n"
        "for source, key in (('203.0.113.5', b'offlink=1'), ('198.51.100.2', b'onlink=1')):\n"
        "    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
        "    s.bind((source, 0))\n"
        "    s.sendto(reply(key), ('198.51.100.1', 5353))\n";
    // In the script, [:8] keeps the record's type, class and TTL and drops two zero bytes, where
    // the real TXT length then goes. The off-link datagram goes out first, so once "onlink" shows
    // up, a missing "offlink" points to a refusal and not to a delay.
    const CommandResult sent = pair.runIn(pair.printer(), {"/usr/bin/python3", "-c", send});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    // Kept in a variable for the same reason as in the goodbye test: the thread has to be joined
    // before a check may return.
    const bool seen = waitFor(dumpFile, "onlink");
    stop = true;
    dump.join();
    std::fclose(out);
    const std::string dumped = read_file(dumpFile);
    EXPECT_TRUE(seen) << dumped << driverLog();
    EXPECT_NE(dumped.find("198.51.100.2:"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("offlink"), std::string::npos) << dumped;
    // Shows that the datagram arrived and was turned away, and was not simply lost on the way.
    EXPECT_NE(driverLog().find("Ignoring a datagram from 203.0.113.5:"), std::string::npos);
}

// Needs no namespace, so it runs without root. stop is already true, so a call that accepted the
// empty name would be told to end at once instead of blocking the test.
TEST(MdnsResponder, AnEmptyServiceNameIsRefused) {
    std::atomic<bool> stop{true};
    EXPECT_EQ(mdns_service_run(MdnsService{"host", "", 1}, &stop), -1);
}

}  // namespace
