/*
 * Turns what libcups and libusb report into printer records, openable URIs and a busy flag. In an
 * enumeration CUPS calls dest_cb per destination; it builds a Printer_struct on its stack, adds
 * USB ids found by the serial in the URI, and hands it to the caller's callback, which must copy
 * what it wants to keep. A URI that names a service can then be resolved to an address, under a
 * deadline that a stop request of the calling thread cuts short. libcups keeps its last error per
 * thread, so it is read right after the request it belongs to.
 */
#include "device/cupshelpers.h"

#include <cups/cups.h>
#include <libusb.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "app/stopsignal.h"
#include "device/usbapi.h"

// libcups exports its URI resolver without declaring it in a public header.
extern "C" const char* _httpResolveURI(const char* uri, char* resolved_uri, size_t resolved_size, int options,
                                       int (*cb)(void* context), void* context);

namespace {

constexpr int kEnumTimeoutMs = 5000;
constexpr int kResolveTimeoutMs = 3000;

// Returns 1 on every path, because 0 would end the enumeration and a skipped queue must not hide
// those after it.
int dest_cb(void* userData, unsigned flags, cups_dest_t* dest)
{
    (void)flags;
    auto* data = static_cast<dest_cb_user_data*>(userData);
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    if (!uri || std::strncmp(uri, "file://", 7) == 0)
        return 1;

    Printer_struct printer;
    const char* info = cupsGetOption("printer-info", dest->num_options, dest->options);
    // The shown name falls back to the queue name when printer-info is missing or empty. queueName
    // is always the CUPS name.
    printer.name = QString::fromUtf8(info && info[0] ? info : dest->name);
    printer.queueName = QString::fromUtf8(dest->name);
    printer.deviceUri = QString::fromUtf8(uri);

    printer.serialNumber = serial_from_device_uri(printer.deviceUri);
    // This scans the USB bus anew for each queue whose URI carries a serial. If the device is
    // unplugged or cannot be opened, both ids stay 0.
    if (!printer.serialNumber.isEmpty()) {
        int vid = 0, pid = 0;
        get_usb_device_info(printer.serialNumber.toUtf8().constData(), &vid, &pid);
        printer.vid = vid;
        printer.pid = pid;
    }

    const char* mm = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
    if (mm) {
        QString text = QString::fromUtf8(mm);
        // "Zelmar R5, 1.0" becomes "Zelmar R5", a form that can be compared with a plain model
        // name.
        int comma = text.indexOf(QLatin1Char(','));
        printer.makeAndModel = comma < 0 ? text : text.left(comma);
    }
    printer.isDefault = dest->is_default != 0;

    // Only the presence of the option matters, not its value. The callback's return value is
    // ignored, so a callback cannot stop the listing.
    if (cupsGetOption("printer-uri-supported", dest->num_options, dest->options))
        data->callback(data->context, &printer);
    return 1;
}

struct Deadline {
    QElapsedTimer clock;
    int ms = 0;
};

// The resolver calls this to ask whether to go on: 1 continues, 0 gives up. With a limit of 3000
// ms, 2999 elapsed continues and 3000 stops.
int keepResolving(void* context)
{
    auto* d = static_cast<Deadline*>(context);
    // A stop of the calling thread (a status reader's) ends it as the deadline does.
    if (currentThreadStopRequested())
        return 0;
    return d->clock.elapsed() < d->ms ? 1 : 0;
}

// A failed request leaves an error status of 0x0400 or above; "not found"
// only says that there is nothing to list.
bool lastRequestFailed()
{
    ipp_status_t s = cupsLastError();
    return s >= IPP_STATUS_ERROR_BAD_REQUEST && s != IPP_STATUS_ERROR_NOT_FOUND;
}

// "addr" for IPv4, "[addr]" or "[addr%25scope]" for IPv6, as a URI host.
QByteArray uriHost(const http_addr_t& a)
{
    char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 8] = {};
    // Any family other than AF_INET is treated as IPv6 below, so callers must pass no other kind;
    // cups_resolve_uri filters for these two.
    if (a.addr.sa_family == AF_INET) {
        inet_ntop(AF_INET, &a.ipv4.sin_addr, text, sizeof(text));
        return QByteArray(text);
    }
    inet_ntop(AF_INET6, &a.ipv6.sin6_addr, text, sizeof(text));
    QByteArray host = QByteArray("[") + QByteArray(text);
    // A link-local address is usable only with its interface. The percent sign before the scope is
    // itself written as %25 in a URI, giving "[addr%25eth0]"; the interface number stands in when
    // its name cannot be found.
    if (a.ipv6.sin6_scope_id != 0) {
        char name[IF_NAMESIZE] = {};
        if (if_indextoname(a.ipv6.sin6_scope_id, name))
            host += QByteArray("%25") + QByteArray(name);
        else
            host += "%25" + QByteArray::number(a.ipv6.sin6_scope_id);
    }
    return host + "]";
}

}  // namespace

bool is_service_uri(const QString& uri)
{
    for (const char* scheme : {"dnssd://", "ipp://", "ipps://", "ippusb://"})
        if (uri.startsWith(QLatin1String(scheme)))
            return true;
    return false;
}

QString serial_from_device_uri(const QString& uri)
{
    int at = uri.indexOf(QLatin1String("?serial="));
    if (at < 0)
        return QString();
    at += 8;
    int end = uri.indexOf(QLatin1Char('&'), at);
    return end < 0 ? uri.mid(at) : uri.mid(at, end - at);
}

int cups_get_printers(cups_printer_cb callback, void* context)
{
    if (!callback)
        return -2;
    dest_cb_user_data data{callback, context};
    // Type 0 under the mask CUPS_PRINTER_DISCOVERED selects queues whose discovered bit is clear,
    // leaving out printers merely found on the network. The call blocks until the listing ends, so
    // data may live on this stack. Records may already have been handed over when -1 is returned.
    int ok = cupsEnumDests(CUPS_DEST_FLAGS_NONE, kEnumTimeoutMs, nullptr, 0, CUPS_PRINTER_DISCOVERED, dest_cb, &data);
    // An unreachable server still "enumerates" nothing; only its error tells.
    if (!ok || lastRequestFailed()) {
        tqlog("cups get printers: %s", cupsLastErrorString());
        return -1;
    }
    return 0;
}

int cups_resolve_uri(const char* uri, char* out, int size)
{
    return cups_resolve_uri(uri, out, size, kResolveTimeoutMs);
}

int cups_resolve_uri(const char* uri, char* out, int size, int timeoutMs)
{
    if (!uri || !out || size <= 0)
        return -1;
    Deadline deadline;
    deadline.ms = timeoutMs;
    deadline.clock.start();
    // out first receives the resolved URI and is then parsed as input below. It must not share
    // memory with uri, which is read again for the ippusb case.
    if (!_httpResolveURI(uri, out, static_cast<size_t>(size), 0, keepResolving, &deadline))
        return -1;

    if (std::strncmp(out, "ipp://localhost.", 16) == 0) {
        const char* rest = std::strstr(uri, "://");
        if (!rest)
            return -1;
        std::snprintf(out, static_cast<size_t>(size), "ippusb%s", rest);
        return 0;
    }

    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, out, scheme, sizeof(scheme), userpass, sizeof(userpass), host,
                        sizeof(host), &port, resource, sizeof(resource)) < HTTP_URI_STATUS_OK)
        return -1;
    // The port is needed as text for the address look-up only; the socket URI written at the end
    // carries none.
    char service[16];
    std::snprintf(service, sizeof(service), "%d", port);
    http_addrlist_t* list = httpAddrGetList(host, AF_UNSPEC, service);
    if (!list)
        return -1;  // the host does not resolve
    QByteArray ipv4, ipv6;
    // For addresses in the order IPv4 A, IPv6 B, IPv4 C, IPv6 D the choice is C; without any IPv4
    // it is B. uriHost returns its own copies, so the list can be freed before they are used.
    for (http_addrlist_t* a = list; a; a = a->next) {
        if (a->addr.addr.sa_family == AF_INET)
            ipv4 = uriHost(a->addr);  // the last one counts
        else if (a->addr.addr.sa_family == AF_INET6 && ipv6.isEmpty())
            ipv6 = uriHost(a->addr);
    }
    httpAddrFreeList(list);
    // A host with IPv6 addresses only is still reachable through them.
    QByteArray chosen = ipv4.isEmpty() ? ipv6 : ipv4;
    if (chosen.isEmpty())
        return -1;
    std::memset(out, 0, static_cast<size_t>(size));
    std::snprintf(out, static_cast<size_t>(size), "socket://%s", chosen.constData());
    return 0;
}

int cups_get_printer_status(const char* uri)
{
    if (!uri) {
        tqlog("cups get printer url status:no device url!");
        return 0;
    }
    static const char* const attrs[] = {"device-uri", "printer-name", "printer-state"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(sizeof(attrs) / sizeof(attrs[0])), nullptr, attrs);
    // cupsDoRequest frees the request itself, so only the response is deleted here, on each path
    // that has one.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_BAD_REQUEST || status == IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED) {
        tqlog("Error - add '/version=1.1' to server name.");
        ippDelete(response);
        return 1;
    }
    // Codes up to IPP_STATUS_OK_CONFLICTING are successes, and "not found" means there are no
    // queues. Other failures count as busy, so an unreachable server is not mistaken for an idle
    // printer.
    if (status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND) {
        tqlog("cups get printer: %s", cupsLastErrorString());
        ippDelete(response);
        return 1;
    }
    if (!response)
        return 0;

    int result = 0;
    ipp_attribute_t* attr = ippFirstAttribute(response);
    while (attr) {
        // The response is one flat run of attributes in which printers are divided by entries
        // outside the printer group. This skips to the next printer; the inner loop then reads up
        // to the following divider.
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response);
        if (!attr)
            break;
        // Set anew for each printer, so nothing carries over from the one before. An attribute
        // that is missing or has an unexpected value type keeps its default, and a missing state
        // counts as idle.
        const char* device = "file:/dev/null";
        const char* name = nullptr;
        ipp_pstate_t state = IPP_PSTATE_IDLE;
        for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(response)) {
            const char* an = ippGetName(attr);
            if (!an)
                continue;
            if (!std::strcmp(an, "printer-name") && ippGetValueTag(attr) == IPP_TAG_NAME)
                name = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(an, "device-uri") && ippGetValueTag(attr) == IPP_TAG_URI)
                device = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(an, "printer-state") && ippGetValueTag(attr) == IPP_TAG_ENUM)
                state = static_cast<ipp_pstate_t>(ippGetInteger(attr, 0));
        }
        // The URI must match byte for byte. Several queues may print to one device, and a single
        // processing one is enough for 1. The strings belong to the response and die with
        // ippDelete.
        if (name && device && std::strcmp(device, uri) == 0 && state == IPP_PSTATE_PROCESSING) {
            tqlog("cups printer: %s status is processing", name);
            result = 1;
        }
    }
    ippDelete(response);
    return result;
}

int cups_get_all_printers(std::function<void(QString, QString, QString, int, int)> callback)
{
    struct_deviceInfo* devices = nullptr;
    // The enumeration allocates the array and this function frees it with delete[], which accepts
    // null. The texts are converted to QString before that, so the callback may keep them.
    int count = UsbApi::getAllMFPDevice(&devices);
    for (int i = 0; i < count && devices; ++i) {
        const struct_deviceInfo& d = devices[i];
        if (callback)
            callback(QStringLiteral("%1 %2").arg(QString::fromUtf8(d.manufacturer), QString::fromUtf8(d.product)),
                     QString::fromUtf8(d.uri), QString::fromUtf8(d.serial), d.vid, d.pid);
    }
    delete[] devices;
    return count;
}

void get_usb_device_info(const char* serial, int* vid, int* pid)
{
    if (!serial)
        return;
    // A private context per call keeps concurrent callers apart, but it has to be released on each
    // way out.
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) < 0)
        return;
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(ctx, &list);
    if (count < 0) {
        libusb_exit(ctx);
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            break;
        // Filtering by vendor before libusb_open means that devices of other makers are never
        // opened. One that cannot be opened is passed over, as its serial cannot be read.
        if (desc.idVendor != kMakerUsbVendorId && desc.idVendor != kPartnerUsbVendorId)
            continue;
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[i], &h) != 0)
            continue;
        unsigned char text[32] = {};
        if (desc.iSerialNumber != 0) {
            int n = libusb_get_string_descriptor_ascii(h, desc.iSerialNumber, text, sizeof(text));
            // Ends the text after the n characters read, at index 31 at the latest. A failed read
            // gives an empty text, which cannot match the non-empty serials that dest_cb passes.
            text[n > 0 ? std::min(n, 31) : 0] = 0;
        }
        libusb_close(h);
        if (std::strcmp(reinterpret_cast<char*>(text), serial) == 0) {
            if (vid)
                *vid = desc.idVendor;
            if (pid)
                *pid = desc.idProduct;
            break;
        }
    }
    // The 1 also drops the reference held on each listed device; this must come before libusb_exit
    // ends the context.
    libusb_free_device_list(list, 1);
    libusb_exit(ctx);
}
