// devsim: simulated devices that speak the command protocol, for trying the
// panel by hand or from scripts. One device per --address; runs until
// SIGINT or SIGTERM and prints one line per frame it receives.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "devsim_scanner.h"
#include "devsim_server.h"
#include "devsim_snmp.h"

namespace {

// The handler sets this flag and leaves the rest to main, since very little may be done inside a
// signal handler. volatile sig_atomic_t is a type the language allows to be written there.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

void usage()
{
    std::fprintf(stderr,
        "usage: devsim [options]\n"
        "  --address A        listen on A (repeat for more devices; default 127.0.0.2)\n"
        "  --port P           TCP port (default 9100; 0 picks a free one)\n"
        "  --version TEXT     version answer, e.g. V2.1.3 or V1.9; 'none' for no version\n"
        "  --access-code C    code expected behind payloads on major-2 devices\n"
        "  --admin-code C     code expected by the enterprise Wi-Fi setters\n"
        "  --model M          MDL of the device ID, model of the printer information and\n"
        "                     the SNMP sysDescr\n"
        "  --serial S         serial number of the printer information\n"
        "  --status-hex HEX   the 108-byte status record as hex\n"
        "  --toner N --drum N --printer-status N   fields of the status record\n"
        "  --ap SSID:ENC      one access point of the Wi-Fi list (repeatable)\n"
        "  --ap-hex HEX:ENC   the same with the name's raw bytes as hex\n"
        "  --endless-aps      every list page carries the continuation mark\n"
        "  --fault SPEC       CMD/SUB:KIND[=ARG][*TIMES], SUB may be '*';\n"
        "                     KIND: status=CODE silence late=MS split=N,N.. short=N\n"
        "                     magic type echo busy=COUNT reset\n"
        "  --snmp-port P      also answer SNMP v1/v2c gets on UDP port P (161 needs root)\n"
        "  --community C      SNMP community (default public)\n"
        "  --scanner-port P   also serve the scanner protocol on TCP port P (53010 in the product)\n"
        "  --sheets N         sheets in the scanner's feeder (default 1)\n"
        "  --snmp-address A   also answer SNMP on A (IPv4 or IPv6) for the first device\n"
        "  --device-id        print the device ID and exit\n"
        "  --quiet            print no frames\n");
}

bool parse_fault(const std::string& spec, int* command, int* sub, devsim::Fault* fault)
{
    size_t slash = spec.find('/');
    size_t colon = spec.find(':');
    if (slash == std::string::npos || colon == std::string::npos || colon < slash)
        return false;
    *command = std::atoi(spec.substr(0, slash).c_str());
    std::string s = spec.substr(slash + 1, colon - slash - 1);
    *sub = s == "*" ? -1 : std::atoi(s.c_str());
    std::string rest = spec.substr(colon + 1);
    int times = 1;
    // Searched only behind the colon, so the '*' that stands for every sub-command is not taken
    // for the repeat count.
    size_t star = rest.find('*');
    if (star != std::string::npos) {
        times = std::atoi(rest.substr(star + 1).c_str());
        rest = rest.substr(0, star);
    }
    std::string kind = rest, arg;
    size_t eq = rest.find('=');
    if (eq != std::string::npos) {
        kind = rest.substr(0, eq);
        arg = rest.substr(eq + 1);
    }
    // Kinds without a number ignore this; a missing or non-numeric argument gives 0.
    int n = std::atoi(arg.c_str());
    if (kind == "status")
        *fault = devsim::Fault::status(n, times);
    else if (kind == "silence")
        *fault = devsim::Fault::silence(times);
    else if (kind == "late")
        *fault = devsim::Fault::late(n, times);
    else if (kind == "split") {
        std::vector<int> pieces;
        // For "10,20" the first turn reads 10 and moves on to position 3; the second finds no
        // comma, so substr runs to the end of the text, and at is set to the size to stop the
        // loop.
        for (size_t at = 0; at < arg.size();) {
            size_t comma = arg.find(',', at);
            pieces.push_back(std::atoi(arg.substr(at, comma - at).c_str()));
            at = comma == std::string::npos ? arg.size() : comma + 1;
        }
        *fault = devsim::Fault::split(pieces, 20, times);
    } else if (kind == "short")
        *fault = devsim::Fault::shortReply(n, times);
    else if (kind == "magic")
        *fault = devsim::Fault::wrongMagic(times);
    else if (kind == "type")
        *fault = devsim::Fault::wrongType(times);
    else if (kind == "echo")
        *fault = devsim::Fault::wrongEcho(times);
    else if (kind == "busy")
        *fault = devsim::Fault::busy(n > 0 ? n : 1, 5, times);
    else if (kind == "reset")
        *fault = devsim::Fault::reset(times);
    else
        return false;
    return true;
}

// limit counts bytes, not digits: 48 bytes print as at most 96 digits, and the dots show that more
// followed.
std::string hex_of(const std::vector<uint8_t>& bytes, size_t limit)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    if (bytes.size() > limit)
        s += "...";
    return s;
}

}  // namespace

// Reads all options before anything is started, then sets up one device per address with the same
// settings, adds the extra SNMP agents and waits for a signal. Exit status 2 stands for a wrong
// command line, 1 for a service that could not start.
int main(int argc, char** argv)
{
    std::vector<std::string> addresses, snmpAddresses;
    int port = 9100;
    // A negative number means the option was not given: no SNMP agent, no scanner, and status
    // fields left as they are. Empty texts below work the same way and keep the defaults of the
    // core.
    int snmpPort = -1;
    int scannerPort = -1, sheets = 1;
    std::string community = "public";
    bool quiet = false, printId = false;
    std::string version = "V2.1.3", accessCode, adminCode, model, serial, statusHex;
    int toner = -1, drum = -1, printerStatus = -1;
    std::vector<devsim::AccessPoint> aps;
    bool endlessAps = false;
    struct FaultSpec {
        int command, sub;
        devsim::Fault fault;
    };
    std::vector<FaultSpec> faults;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Holds i by reference, so taking a value also moves the loop past it. A missing value
        // ends the program here, which spares the callers a check.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--address") addresses.push_back(next());
        else if (a == "--port") port = std::atoi(next().c_str());
        else if (a == "--version") version = next();
        else if (a == "--snmp-port") snmpPort = std::atoi(next().c_str());
        else if (a == "--scanner-port") scannerPort = std::atoi(next().c_str());
        else if (a == "--sheets") sheets = std::atoi(next().c_str());
        else if (a == "--community") community = next();
        else if (a == "--snmp-address") snmpAddresses.push_back(next());
        else if (a == "--access-code") accessCode = next();
        else if (a == "--admin-code") adminCode = next();
        else if (a == "--model") model = next();
        else if (a == "--serial") serial = next();
        else if (a == "--status-hex") statusHex = next();
        else if (a == "--toner") toner = std::atoi(next().c_str());
        else if (a == "--drum") drum = std::atoi(next().c_str());
        else if (a == "--printer-status") printerStatus = std::atoi(next().c_str());
        else if (a == "--ap") {
            std::string v = next();
            // The last colon separates, so a name may contain colons itself: "a:b:4" is the name
            // "a:b" with encryption 4. Without a colon the whole text is the name and the
            // encryption is 0.
            size_t c = v.rfind(':');
            devsim::AccessPoint ap;
            ap.ssid = v.substr(0, c);
            ap.encryption = c == std::string::npos ? 0 : uint8_t(std::atoi(v.substr(c + 1).c_str()));
            aps.push_back(ap);
        } else if (a == "--ap-hex") {
            std::string v = next();
            size_t c = v.rfind(':');
            const std::string hex = v.substr(0, c);
            devsim::AccessPoint ap;
            // Two digits make one byte, so "4142:3" gives the name "AB" with encryption 3; a
            // single digit left at the end is dropped.
            for (size_t k = 0; k + 1 < hex.size(); k += 2)
                ap.ssid.push_back(char(std::strtoul(hex.substr(k, 2).c_str(), nullptr, 16)));
            ap.encryption = c == std::string::npos ? 0 : uint8_t(std::atoi(v.substr(c + 1).c_str()));
            aps.push_back(ap);
        } else if (a == "--endless-aps") {
            endlessAps = true;
        } else if (a == "--fault") {
            FaultSpec f{};
            if (!parse_fault(next(), &f.command, &f.sub, &f.fault)) {
                // next() has already moved i, so argv[i] is the spec itself and not the option's
                // name.
                std::fprintf(stderr, "devsim: bad fault %s\n", argv[i]);
                return 2;
            }
            faults.push_back(f);
        } else if (a == "--device-id") printId = true;
        else if (a == "--quiet") quiet = true;
        else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (addresses.empty())
        addresses.push_back("127.0.0.2");
    // An empty version makes majorVersion return -1, so payloads need no User access code.
    if (version == "none")
        version.clear();

    // One record is prepared here and copied into each device. The order matters: defaults first,
    // then the full hex record, then single fields, so --toner still wins over --status-hex
    // wherever it stands on the command line.
    devsim::StatusRecord status;
    status.tonerK(80).drum(90);
    if (statusHex.size() == 2 * devsim::StatusRecord::kSize) {
        for (int i = 0; i < devsim::StatusRecord::kSize; ++i)
            status.byteAt(i, uint8_t(std::strtoul(statusHex.substr(2 * i, 2).c_str(), nullptr, 16)));
    } else if (!statusHex.empty()) {
        std::fprintf(stderr, "devsim: --status-hex needs %d hex digits\n", 2 * devsim::StatusRecord::kSize);
        return 2;
    }
    if (toner >= 0) status.tonerK(uint8_t(toner));
    if (drum >= 0) status.drum(uint8_t(drum));
    if (printerStatus >= 0) status.printerStatus(uint8_t(printerStatus));

    // Locals are destroyed in reverse order, so on an early return the agents go before the
    // devices whose cores they were given.
    std::vector<std::unique_ptr<devsim::SimulatedDevice>> devices;
    std::vector<std::unique_ptr<devsim::SnmpAgent>> agents;
    std::vector<std::unique_ptr<devsim::SimulatedScanner>> scanners;
    for (const auto& address : addresses) {
        auto dev = std::make_unique<devsim::SimulatedDevice>();
        // The reference stays good after dev is moved into the list below, because moving a
        // unique_ptr does not move the device.
        devsim::DeviceCore& core = dev->core();
        core.setVersionText(version);
        if (!accessCode.empty()) core.setAccessCode(accessCode);
        if (!adminCode.empty()) core.setAdminAccessCode(adminCode);
        core.setStatus(status);
        if (!model.empty()) {
            core.setDeviceIdFields({{"MFG", "Zelmar"}, {"CMD", "PJL,ZJS"}, {"MDL", model}, {"CLS", "PRINTER"}});
            // Read, change and write back, so the other fields of the block survive. The model has
            // bytes 64 to 191; the field is cleared and at most 127 characters go in, which leaves
            // room for a closing NUL.
            std::vector<uint8_t> info = core.value(263, 4);
            std::fill(info.begin() + 64, info.begin() + 192, 0);
            std::copy_n(model.begin(), std::min<size_t>(model.size(), 127), info.begin() + 64);
            core.setValue(263, 4, info);
        }
        if (!serial.empty()) {
            // Fetched anew, so a model written just above is kept. The serial number has bytes 32
            // to 63, at most 31 characters and a NUL.
            std::vector<uint8_t> info = core.value(263, 4);
            std::fill(info.begin() + 32, info.begin() + 64, 0);
            std::copy_n(serial.begin(), std::min<size_t>(serial.size(), 31), info.begin() + 32);
            core.setValue(263, 4, info);
        }
        core.setAccessPoints(aps);
        core.setEndlessAccessPoints(endlessAps);
        // Each core takes its own copy, so a fault with a count of 3 strikes three times on each
        // device.
        for (const auto& f : faults)
            core.setFault(f.command, f.sub, f.fault);
        // Comes before start, so printing the ID opens no port. Only the first address gets this
        // far.
        if (printId) {
            std::printf("%s\n", core.deviceId().c_str());
            return 0;
        }
        if (!quiet) {
            // Set before start, so the first frame is printed too. The address is captured by
            // value, as the observer runs on the transport's thread long after this turn of the
            // loop.
            core.setFrameObserver([address](const devsim::Frame& f) {
                // The answer is a number: 0 for an accepted set, other values up to 255 for a
                // status code, 256 for a data reply and -1 for silence.
                std::printf("%s %u/%u len=%u data=%s%s%s answer=%d\n", address.c_str(), f.command, f.sub,
                            f.length, hex_of(f.data, 48).c_str(), f.problem.empty() ? "" : " problem=",
                            f.problem.c_str(), f.answer);
                std::fflush(stdout);
            });
        }
        std::string err;
        if (!dev->start(address, uint16_t(port), &err)) {
            std::fprintf(stderr, "devsim: %s\n", err.c_str());
            return 1;
        }
        // Prints the port the device reports, not the one asked for, because --port 0 leaves the
        // choice open.
        std::printf("listening on %s:%u\n", address.c_str(), dev->port());
        if (snmpPort >= 0) {
            // The agent gets a plain pointer to this device's core, so the core must live longer
            // than the agent.
            auto agent = std::make_unique<devsim::SnmpAgent>(&core);
            agent->setCommunity(community);
            if (!model.empty())
                agent->setSysDescr(model);
            if (!serial.empty())
                agent->setSerialNumber(serial);
            if (!agent->start(address, uint16_t(snmpPort), &err)) {
                std::fprintf(stderr, "devsim: snmp: %s\n", err.c_str());
                return 1;
            }
            std::printf("snmp on %s:%u\n", address.c_str(), agent->port());
            agents.push_back(std::move(agent));
        }
        if (scannerPort >= 0) {
            // Shares nothing with the device but the address; its state is separate from core.
            auto scanner = std::make_unique<devsim::SimulatedScanner>();
            devsim::ScanBehaviour b;
            b.sheets = sheets;
            b.keepPages = false;
            scanner->core().setBehaviour(b);
            if (!scanner->start(address, uint16_t(scannerPort), &err)) {
                std::fprintf(stderr, "devsim: scanner: %s\n", err.c_str());
                return 1;
            }
            std::printf("scanner on %s:%u\n", address.c_str(), scanner->port());
            scanners.push_back(std::move(scanner));
        }
        // Output to a pipe is buffered, so without this a script waiting for the ports would not
        // see them yet.
        std::fflush(stdout);
        devices.push_back(std::move(dev));
    }

    // Further agents on the core of the first device, with the same port, community, model and
    // serial number as its own agent. They are started after the loop because that core has to
    // exist first.
    for (const auto& address : snmpAddresses) {
        if (devices.empty() || snmpPort < 0) {
            std::fprintf(stderr, "devsim: --snmp-address needs a device and --snmp-port\n");
            return 2;
        }
        auto agent = std::make_unique<devsim::SnmpAgent>(&devices.front()->core());
        agent->setCommunity(community);
        if (!model.empty())
            agent->setSysDescr(model);
        if (!serial.empty())
            agent->setSerialNumber(serial);
        std::string err;
        if (!agent->start(address, uint16_t(snmpPort), &err)) {
            std::fprintf(stderr, "devsim: snmp: %s\n", err.c_str());
            return 1;
        }
        std::printf("snmp on %s:%u\n", address.c_str(), agent->port());
        std::fflush(stdout);
        agents.push_back(std::move(agent));
    }

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    while (!g_stop)
        pause();
    // Agents stop before the devices, since they hold pointers into the device cores.
    for (auto& a : agents)
        a->stop();
    for (auto& s : scanners)
        s->stop();
    for (auto& d : devices)
        d->stop();
    return 0;
}
