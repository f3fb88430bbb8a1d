// Pictures of the network search page with the real AddDevice, searching from
// the client namespace of a pair: avahi in the printer namespace, then none.
// Needs root and Xvfb; the pictures land in build/screens/search.
#include "mdns_peers.h"
#include "netns.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testsupport;

namespace {

// Runs the screenshot script in the client namespace, so the page's search goes out over the
// pair's link. The script and the page are steered through the environment: the picture's name,
// the text expected on the page, and "1" or "0" for IPv6.
CommandResult shoot(const NetnsPair& pair, const std::string& name, const std::string& expect, bool ipv6) {
    CommandOptions o;
    o.env = {{"QT_QPA_PLATFORM", "xcb"},
             {"QT_QUICK_BACKEND", "software"},
             {"PELK_TEST_REAL_ADDDEVICE", "1"},
             {"PELK_TEST_LANGUAGE", "en"},
             {"PELK_SHOT_DIR", build_path(PELK_SHOT_DIR)},
             {"PELK_SHOT_NAME", name},
             {"PELK_SHOT_EXPECT", expect},
             {"PELK_SHOT_IPV6", ipv6 ? "1" : "0"}};
    o.timeoutMs = 90000;
    return pair.runIn(pair.client(), {"bash", source_path("tests/support/xvfb-screenshot.sh"), PELK_QMLTEST_HOST,
                                      "-input", source_path("tests/discovery/screens")},
                      o);
}

}  // namespace

TEST(SearchScreens, FoundAndNothingFound) {
    std::string why;
    // A lack of privileges, avahi or xvfb-run skips the test; from pair.create on, a problem
    // counts as a failure.
    if (!NetnsPair::available(&why)) GTEST_SKIP() << why;
    if (!mdnstest::AvahiResponder::available(&why)) GTEST_SKIP() << why;
    if (run_command({"sh", "-c", "command -v xvfb-run"}).exitCode != 0) GTEST_SKIP() << "xvfb-run is missing";
    run_command({"mkdir", "-p", build_path(PELK_SHOT_DIR)});
    NetnsPair pair;
    ASSERT_TRUE(pair.create(&why)) << why;
    {
        // The braces bound the responder's life: it must be gone before the second picture, which
        // expects an empty search.
        mdnstest::AvahiResponder avahi;
        // The name is UTF-8 with a space and a dot in it: C3 BC is one letter, u with two dots,
        // and the escape stops there because r is no hex digit.
        ASSERT_TRUE(avahi.start(pair,
                                {{"B\xC3\xBCro 2.OG", {"_ipp._tcp", "_ipps._tcp"}, {"txtvers=1", "ty=Zelmar PZ3004DW"}, 631},
                                 {"Second tray", {"_ipp._tcp"}, {"ty=Zelmar MZ1004DN"}, 632}},
                                {NetnsPair::kPrinterIf}, &why))
            << why;
        const CommandResult r = shoot(pair, "search-found.png", "Found printers", true);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    const CommandResult r = shoot(pair, "search-none.png", "No printer found", false);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}
