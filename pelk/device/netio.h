#pragma once
// The network device channel: a plain TCP connection to the device (command
// protocol on 9100, scanner protocol on 53010); the device ID comes over SNMP.
#include <QHostAddress>
#include <QString>

#include "device/deviceio.h"

class QTcpSocket;

// Waits of the network channel, in milliseconds; each read timeout applies to
// every wait for more data, not to the whole read.
struct NetTimeouts {
    int connectMs = 3000;
    int writeMs = 3000;
    int readMs = 3000;
    int writeBulkMs = 6000;
    int readBulkMs = 30000;
};

class NetIO : public DeviceIO {
public:
    static constexpr int kScanPort = 53010;

    NetIO();
    ~NetIO() override;
    NetIO(const NetIO&) = delete;
    NetIO& operator=(const NetIO&) = delete;

    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;

    int type() override { return kDeviceTypeNet; }
    int resolveUrl(QString uri) override;
    int open(int port) override;
    int close() override;
    int write(char* data, int size) override;
    int read(char* data, int size) override;
    int write_bulk(char* data, int size) override;
    int read_bulk(char* data, int size) override;
    int getDeviceId(char* data, int size) override;
    int getDeviceId_without_open(char* data, int size) override;
    bool isConnected() override;
    QString getDeviceAddress() override;
    void current_printer(Printer_struct*) override {}
    int getScanPort() override { return kScanPort; }

    void setTimeouts(const NetTimeouts& timeouts) { waits = timeouts; }
    const NetTimeouts& timeouts() const { return waits; }
    QHostAddress deviceAddress() const { return address; }
    QString resolvedSocketUri() const { return socketUri; }

private:
    int writeWithin(char* data, int size, int timeoutMs);
    int readWithin(char* data, int size, int timeoutMs);

    QTcpSocket* socket = nullptr;
    QHostAddress address;
    QString socketUri;
    NetTimeouts waits;
};

// The address of a host text: a literal address as is, else a name look-up
// (IPv4 preferred) cached process-wide; a null address when nothing is found.
QHostAddress get_ip_address(QString host);
// The host of a device URI: bracketed or bare IPv6 addresses keep their scope.
QString netio_uri_host(const QString& uri);
// The process-wide name cache.
void netio_clear_name_cache();
bool netio_name_cache_contains(const QString& host);
