// Status readers polling, switching printers, stopping, restarting and being
// deleted all at once, for ThreadSanitizer. USB printers sit behind the libusb
// stand-in; one printer is absent. Exits 0 when every step went through.
#include "devsim_status.h"
#include "fakeusb.h"

#include "app/modelsupport.h"
#include "status/statusreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gUpdates{0};

Printer_struct usbPrinter(int i)
{
    Printer_struct p;
    p.name = QStringLiteral("Printer %1").arg(i);
    p.queueName = QStringLiteral("q%1").arg(i);
    p.makeAndModel = QStringLiteral("Zelmar MZ1004DN");
    p.deviceUri = QStringLiteral("usb://Zelmar/MZ1004DN?serial=ZTSAN%1").arg(i);
    return p;
}

// The list is set before the current printer, which is named by a queue from that list, and both
// are in place before start(). The direct connection runs the counter on the emitting thread,
// hence the atomic, so updates count even while main() processes no events.
CurrentStatusReader* newReader(const QList<Printer_struct>& list, int current)
{
    auto* r = new CurrentStatusReader(nullptr, false);
    // 1 ms keeps the readers polling almost without pause, so that their work overlaps with the
    // calls from main().
    r->setPollIntervalMs(1);
    r->setPrinters(list);
    r->set_current_printer(list[current].queueName);
    QObject::connect(r, &CurrentStatusReader::update_current_printer_status, r, [] { gUpdates.fetch_add(1); },
                     Qt::DirectConnection);
    r->start();
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before the application object and the readers exist, so that what they look up under
    // HOME falls in the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QCoreApplication app(argc, argv);
    if (!fakeusb::active()) {
        std::fprintf(stderr, "the libusb stand-in is not in use\n");
        return 2;
    }
    fakeusb::reset();
    QList<Printer_struct> list;
    for (int i = 0; i < 4; ++i) {
        list << usbPrinter(i);
        if (i == 3)
            continue;  // absent: every reading fails
        devsim::StatusRecord st;
        st.tonerK(static_cast<uint8_t>(10 * i)).printerStatus(3).errorGroup(5).errorId(static_cast<uint8_t>(90 + i));
        // The serials ZTSAN0 to ZTSAN2 equal those in the printers' deviceUri, which ties each
        // queue to its device.
        int index = fakeusb::addDevice(
            fakeusb::printerDevice(kPartnerUsbVendorId, 0x0308, "ZTSAN" + std::to_string(i)));
        const std::string id = devsim::build_device_id({{"MFG", "Zelmar"}, {"MDL", "MZ1004DN"}}, st);
        fakeusb::withDevice(index, [&](fakeusb::Device& d) { d.deviceIdReply = fakeusb::deviceIdReply(id); });
    }

    std::vector<CurrentStatusReader*> readers;
    // Six readers share four printers: they start on 0, 1, 2, 3, 0, 1, so printers 0 and 1 each
    // have two readers at once.
    for (int i = 0; i < 6; ++i)
        readers.push_back(newReader(list, i % 4));

    // A reader that never runs, asked from another thread while its list changes.
    CurrentStatusReader lookup(nullptr, false);
    lookup.setPrinters(list);
    std::atomic<bool> done{false};
    std::thread asker([&] {
        Printer_struct p;
        while (!done.load()) {
            lookup.get_printer_from_current_list(QStringLiteral("q2"), p);
            (void)lookup.printerList();
        }
    });

    // The fixed seed repeats the order of steps; how the threads interleave still varies from run
    // to run.
    std::mt19937 rng(7);
    QElapsedTimer clock;
    clock.start();
    int switches = 0, restarts = 0, replaced = 0;
    while (clock.elapsed() < 2000) {
        const size_t k = rng() % readers.size();
        // Cases 0 and 1 share a body, so a switch of printer is twice as likely as each other
        // step.
        switch (rng() % 6) {
        case 0:
        case 1:
            readers[k]->set_current_printer(list[static_cast<int>(rng() % 4)].queueName);
            ++switches;
            break;
        case 2: {
            PrinterInfo_struct info;
            readers[k]->get_currentprinter_info(info);
            (void)readers[k]->get_current_printer();
            break;
        }
        case 3:
            readers[k]->setPrinters(list);
            lookup.setPrinters(list);
            break;
        case 4:
            readers[k]->stopAsync();
            // start() does nothing on a QThread that is still running, so the old run must have
            // ended first.
            readers[k]->wait();
            readers[k]->start();
            ++restarts;
            break;
        case 5:
            delete readers[k];  // stops and waits itself
            readers[k] = newReader(list, static_cast<int>(rng() % 4));
            ++replaced;
            break;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    asker.join();
    // All are asked to stop before the first is deleted, so the waits in the destructors overlap
    // instead of adding up.
    for (CurrentStatusReader* r : readers)
        r->stopAsync();
    for (CurrentStatusReader* r : readers)
        delete r;
    std::printf("updates %d, switches %d, restarts %d, replaced %d\n", gUpdates.load(), switches, restarts,
                replaced);
    // With no update at all the readers did no visible work, so the run counts as failed with exit
    // code 3.
    return gUpdates.load() > 0 ? 0 : 3;
}
