/*
 * Supplies the printer-based half of the channel interface: each call first resolves the printer's
 * URI, then hands over to the transport's own overload. Resolving again each time keeps a shared
 * channel on the printer named in the call.
 */
#include "device/deviceio.h"

int DeviceIO::open(Printer_struct* printer, int port)
{
    int ret = resolve(printer);
    if (ret != 0)
        return ret;
    return open(port);
}

int DeviceIO::resolve(Printer_struct* printer)
{
    if (!printer)
        return -1;
    int ret = resolveUrl(printer->deviceUri);
    if (ret == 0) {
        QString address = getDeviceAddress();
        if (!address.isEmpty())
            printer->connectTo = address;
    }
    // The channel is told its printer even when the resolution failed.
    current_printer(printer);
    return ret;
}

bool DeviceIO::isConnected(Printer_struct* printer)
{
    if (resolve(printer) != 0)
        return false;
    return isConnected();
}

QString DeviceIO::getDeviceAddress(Printer_struct* printer)
{
    if (resolve(printer) != 0)
        return QString();
    QString address = getDeviceAddress();
    // The fallback is the address kept in the record, possibly from an earlier resolution.
    return address.isEmpty() ? printer->connectTo : address;
}

int DeviceIO::getDeviceId(Printer_struct* printer, char* data, int size)
{
    if (resolve(printer) != 0)
        return -1;
    return getDeviceId(data, size);
}

int DeviceIO::resolveUrl(QString uri)
{
    if (uri.isEmpty())
        return -1;
    url = uri;
    return 0;
}
