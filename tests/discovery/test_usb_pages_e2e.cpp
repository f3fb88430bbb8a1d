// The USB-only page with the real AddDevice, the fake USB bus and a private
// cupsd: the page creates the USB queue itself after its wait, and a second
// run, finding the queue through lpstat, creates none.
#include "cupsd_fixture.h"
#include "run_command.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The exit code alone would not show that the page's test was run, so both runs must also print
// this line.
const char kRan[] = "PASS   : pelk_qml::UsbOnlyE2E::test_theUsbOnlyPage()";

CommandResult runPage(const std::string& step) {
    CommandOptions o;
    o.env = {{"QT_QPA_PLATFORM", "offscreen"},
             {"QT_QUICK_BACKEND", "software"},
             {"PELK_TEST_REAL_ADDDEVICE", "1"},
             {"PELK_FAKE_USB", "303,PZ3004DW,SER1"},
             {"PELK_USB_E2E", step}};
    o.timeoutMs = 120000;
    return run_command({PELK_QMLTEST_HOST_FAKEUSB, "-input", source_path("tests/discovery/usbe2e")}, o);
}

// Counts occurrences, not lines: two hits on one line count as two. The search resumes one
// character after each hit.
int linesWith(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(UsbPagesE2E, TheUsbOnlyPageAddsTheQueueOnceAndNotAgain) {
    std::string why;
    if (!CupsdFixture::available(&why)) GTEST_SKIP() << why;
    CupsdFixture cupsd;
    const std::string ppd = cupsd.stage(source_path("tests/core/data/zelmar-sim.ppd"));
    ASSERT_FALSE(ppd.empty());
    cupsd.addDriver("zelmarsim",
                    "#!/bin/sh\n"
                    "case \"$1\" in\n"
                    "list) echo '\"zelmarsim:0/p3110.ppd\" en \"Zelmar\" \"Zelmar PZ3004DW\" \"MFG:Zelmar;MDL:PZ3004DW;\"' ;;\n"
                    "cat) exec cat '" + ppd + "' ;;\n"
                    "esac\n");
    ASSERT_TRUE(cupsd.start(&why)) << why;

    const CommandResult first = runPage("add");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    ASSERT_NE(first.out.find(kRan), std::string::npos) << first.out;
    const std::string after = run_command({"lpstat", "-v"}).out;
    EXPECT_EQ(linesWith(after, "usb://Zelmar/PZ3004DW?serial=SER1"), 1) << after;

    // Runs against the same cupsd, so the queue made by the first run is still there to be found.
    const CommandResult second = runPage("again");
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    ASSERT_NE(second.out.find(kRan), std::string::npos) << second.out;
    const std::string again = run_command({"lpstat", "-v"}).out;
    // Searched without the serial number, so a second queue for this model is counted even if its
    // URI ends differently.
    EXPECT_EQ(linesWith(again, "usb://Zelmar/PZ3004DW"), 1) << again;
}
