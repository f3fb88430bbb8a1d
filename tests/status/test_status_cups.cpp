// The readers' printer list against a private cupsd: queues made by lpadmin,
// the supported-queue rule, queue names as keys, and a scheduler that stops.
#include "cupsd_fixture.h"
#include "run_command.h"
#include "test_queues.h"
#include "temp_home.h"

#include "status/statusreader.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace testsupport;

namespace {

// Queues are created with lpadmin on a private scheduler and then compared with what StatusReader
// lists. The helpers write a PPD, run lpadmin and cut a printer list down to its queue names for
// comparison. The one test goes in a fixed order: backends, scheduler start, queues, list checks,
// a removal, and last the scheduler stop, because the final checks need the list kept from the
// read after the removal.
std::string writePpd(const std::string& dir, const std::string& file, const std::string& nickName)
{
    return write_test_ppd(dir + "/" + file, "Test", nickName);
}

void lpadmin(const std::vector<std::string>& args)
{
    std::string error;
    // A fatal assertion leaves only this helper, so after a failed lpadmin the calling test
    // records the failure and still runs on.
    ASSERT_TRUE(run_lpadmin(args, &error)) << error;
}

QStringList queues(const QList<Printer_struct>& list)
{
    QStringList out;
    for (const Printer_struct& p : list)
        out << p.queueName;
    return out;
}

}  // namespace

TEST(StatusReaderCups, SupportedQueuesListByNameThenQueueAndAStoppedCupsdKeepsTheList)
{
    std::string why;
    if (!CupsdFixture::available(&why))
        GTEST_SKIP() << why;
    CupsdFixture cupsd;
    cupsd.addBackend("implicitclass", "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat >/dev/null\n");
    cupsd.addBackend("sleepy", "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat >/dev/null\n");
    ASSERT_TRUE(cupsd.start(&why)) << why;
    cupsSetServer(nullptr);

    const std::string dir = make_temp_dir("status-ppd");
    const std::string mz = writePpd(dir, "mz.ppd", "Zelmar MZ1004DN, 1.0");
    const std::string pz = writePpd(dir, "pz.ppd", "Zelmar PZ2934DN");
    // zel_b is made before zel_a under the same description, so creation order cannot pass for the
    // expected order.
    lpadmin({"-p", "zel_b", "-E", "-v", "socket://127.0.10.99", "-D", "Shared", "-P", pz});
    lpadmin({"-p", "zel_a", "-E", "-v", "usb://Zelmar/MZ1004DN?serial=SA&interface=1", "-D", "Shared", "-P", mz});
    lpadmin({"-p", "alpha", "-E", "-v", "socket://127.0.10.98", "-D", "Zz last", "-P", mz});
    lpadmin({"-p", "cls", "-E", "-v", "implicitclass://zel_a/", "-D", "A class", "-P", mz});
    lpadmin({"-p", "other", "-E", "-v", "socket://127.0.10.97", "-D", "Another", "-P",
             writePpd(dir, "o.ppd", "Other Maker X100")});
    remove_tree(dir);

    StatusReader reader(nullptr, false);
    QList<Printer_struct> list;
    ASSERT_EQ(reader.get_printer_list(list), 0);
    // The description sorts first: both "Shared" queues precede "Zz last", although "alpha" is the
    // smallest queue name. "A class" and "Another" would lead the list if they were not left out.
    EXPECT_EQ(queues(list), (QStringList{"zel_a", "zel_b", "alpha"}))
        << "no implicitclass:// queue, no unsupported model; by name, then queue name";
    // The PPD nickname was "Zelmar MZ1004DN, 1.0", so the part from the comma on is not in the
    // model. value(0) gives a default entry on an empty list instead of failing an index check.
    EXPECT_EQ(list.value(0).makeAndModel, QStringLiteral("Zelmar MZ1004DN"));
    EXPECT_EQ(list.value(0).serialNumber, QStringLiteral("SA"));

    StatusReader atOnce(nullptr, true);
    EXPECT_EQ(queues(atOnce.printerList()), queues(list)) << "readNow: the queues at once";

    // Two queues sharing a description each report their own printer.
    for (const char* q : {"zel_a", "zel_b"}) {
        CurrentStatusReader r(nullptr, false);
        r.setPrinters(list);
        r.set_current_printer(QString::fromLatin1(q));
        const PrinterInfo_struct info = r.get_current_printer_info();
        EXPECT_EQ(info.printer.queueName, QString::fromLatin1(q));
        EXPECT_EQ(info.printer.name, QStringLiteral("Shared"));
        EXPECT_EQ(info.printer.deviceUri,
                  QString::fromLatin1(q) == QLatin1String("zel_a") ? QStringLiteral("usb://Zelmar/MZ1004DN?serial=SA&interface=1")
                                                                  : QStringLiteral("socket://127.0.10.99"));
    }

    // A queue removed is gone at the next read.
    lpadmin({"-x", "alpha"});
    ASSERT_EQ(reader.get_printer_list(list), 0);
    EXPECT_EQ(queues(list), (QStringList{"zel_a", "zel_b"}));

    // The scheduler stops: -1, and the list stays as it was.
    cupsd.stop();
    cupsSetServer(nullptr);
    QList<Printer_struct> after;
    // The output list starts empty and is filled even though the call returns -1, so a caller must
    // take the result code, not an empty list, as the sign of failure.
    EXPECT_EQ(reader.get_printer_list(after), -1);
    EXPECT_EQ(queues(after), (QStringList{"zel_a", "zel_b"}));
    EXPECT_EQ(queues(reader.printerList()), (QStringList{"zel_a", "zel_b"}));
    Printer_struct found;
    EXPECT_EQ(reader.get_printer_from_current_list(QStringLiteral("zel_b"), found), 0);
}
