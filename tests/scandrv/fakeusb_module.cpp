// scandrv on a fake USB bus: the libusb calls go to fakeusb, and the simulated scanner's
// core stands behind the bulk endpoints of the device that SCANDRV_FAKEUSB_FILE describes
// ("key=value" lines: vid, pid, serial, bus, ports as "1.2", classes as "6" or "7,6",
// maxTransfer, and the simulator's sheets, backOrder (before, after, among), blockSize,
// busyRounds, finalStatus, replyFeederState, feederFault, faultAfterSheet,
// zeroLengthFirst; dump names a folder that receives each page's JPEG and the commands
// seen when the module ends).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "devsim_scanner.h"
#include "driver_entries.h"
#include "driver_log.h"
#include "fakeusb.h"
#include "icd.h"

namespace {

// Both objects are global because setUp's callbacks reach them for as long as the driver runs, and
// dumpTo reads pages and frames from the core after the driver has shut down.
devsim::ScannerCore gCore;
devsim::ScannerUsbEndpoint gEndpoint(&gCore);

// Splits at sep and drops empty items. Base 0 accepts decimal, 0x hex and leading-zero octal, and
// the cast keeps the low 8 bits, so "1.2" split at '.' gives {1, 2}.
std::vector<uint8_t> parseList(const std::string& s, char sep) {
    std::vector<uint8_t> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item, sep);)
        if (!item.empty()) out.push_back(uint8_t(std::strtoul(item.c_str(), nullptr, 0)));
    return out;
}

// Returns the dump folder, or an empty string if none is named. Keys the file leaves out keep the
// defaults set here, and so do all keys if it can't be opened.
std::string setUp(const char* path) {
    std::ifstream in(path);
    fakeusb::Device d;
    d.vid = 0;
    d.manufacturer = "Zelmar";
    d.product = "ZX2100";
    d.serial = "ZL0000ABCD1234";
    d.bus = 1;
    d.ports = {2};
    std::vector<uint8_t> classes{6};
    devsim::ScanBehaviour b;
    std::string dump;
    for (std::string line; std::getline(in, line);) {
        // The split is at the first '=', so a value may itself contain one; lines without any are
        // skipped.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        // Text values pass through strtol as well; the branches for text keys use v and ignore n.
        const long n = std::strtol(v.c_str(), nullptr, 0);
        if (k == "vid") d.vid = uint16_t(n);
        else if (k == "pid") d.pid = uint16_t(n);
        else if (k == "serial") d.serial = v;
        else if (k == "product") d.product = v;
        else if (k == "bus") d.bus = uint8_t(n);
        else if (k == "ports") d.ports = parseList(v, '.');
        else if (k == "classes") classes = parseList(v, ',');
        else if (k == "maxTransfer") gEndpoint.setMaxTransfer(int(n));
        else if (k == "sheets") b.sheets = int(n);
        else if (k == "blockSize") b.blockSize = int(n);
        else if (k == "busyRounds") b.busyRounds = int(n);
        else if (k == "finalStatus") b.finalStatus = int(n);
        else if (k == "replyFeederState") b.replyFeederState = int(n);
        else if (k == "feederFault") b.feederFault = int(n);
        else if (k == "faultAfterSheet") b.faultAfterSheet = int(n);
        else if (k == "zeroLengthFirst") b.zeroLengthFirst = n != 0;
        else if (k == "backOrder")
            b.backOrder = v == "before" ? devsim::BackOrder::Before
                          : v == "among" ? devsim::BackOrder::Among
                                         : devsim::BackOrder::After;
        else if (k == "dump") dump = v;
    }
    // Applied once the whole file is read, so the order of the simulator's keys in it doesn't
    // matter.
    gCore.setBehaviour(b);
    for (size_t i = 0; i < classes.size(); ++i) {
        fakeusb::Interface itf;
        fakeusb::AltSetting alt;
        alt.interfaceClass = classes[i];
        // Each interface gets a bulk OUT and a bulk IN endpoint numbered after its position: with
        // classes "7,6" the first has 0x01 and 0x81, the second 0x02 and 0x82.
        alt.endpoints = {{uint8_t(0x01 + i), 2}, {uint8_t(0x81 + i), 2}};
        itf.altsettings.push_back(alt);
        d.interfaces.push_back(itf);
    }
    // The callbacks belong to the device, not to an interface, so traffic ends at the one
    // simulated core whichever interface the driver picks.
    d.onBulkOut = [](const uint8_t* data, int size) { return gEndpoint.bulkOut(data, size); };
    d.onBulkIn = [](uint8_t* data, int size) { return gEndpoint.bulkIn(data, size); };
    // dumpTo asks about device 0, so this device must be the first one added after the reset.
    fakeusb::reset();
    fakeusb::addDevice(d);
    return dump;
}

// Writes nothing without a folder. The folder must exist already, since ofstream doesn't create
// it; pages are numbered from 1 in the order the core keeps them.
void dumpTo(const std::string& dir) {
    if (dir.empty()) return;
    int n = 0;
    for (const auto& p : gCore.pages()) {
        std::ofstream out(dir + "/device-page-" + std::to_string(++n) + ".jpg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(p.jpeg.data()), std::streamsize(p.jpeg.size()));
    }
    std::ofstream cmds(dir + "/device-commands.txt");
    for (const auto& f : gCore.frames()) cmds << f.command;
    cmds << "\n";
    // Taken after scandrvShutdown, so these counts show what the driver still holds at its end.
    std::ofstream usb(dir + "/device-usb.txt");
    usb << "handles=" << fakeusb::openHandles() << " contexts=" << fakeusb::openContexts()
        << " references=" << fakeusb::deviceReferences() << " configs=" << fakeusb::configDescriptors()
        << " claimed=" << fakeusb::claimedInterfaces(0).size()
        << " attached=" << (fakeusb::kernelDriverAttached(0, 0) ? 1 : 0) << "\n";
}

}  // namespace

// The device has to be on the bus before the driver starts, and the dump has to follow the
// shutdown. Without the variable no device is added and nothing is dumped; the exit code is the
// driver's own.
int main(int argc, char** argv) {
    const char* file = std::getenv("SCANDRV_FAKEUSB_FILE");
    const std::string dump = file ? setUp(file) : std::string();
    scandrvStartup(kDriverLogPath);
    const int rc = ICD_ScannerMain(argc, argv);
    scandrvShutdown();
    dumpTo(dump);
    return rc;
}
