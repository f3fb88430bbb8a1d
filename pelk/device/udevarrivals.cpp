/*
 * Collects USB device events from udev without blocking. open builds a udev context with a netlink
 * monitor on it, fd gives the descriptor to wait on, and takeWaiting drains what has queued up. A
 * failed open leaves both pointers null, so fd then gives -1 and takeWaiting an empty batch.
 */
#include "device/udevarrivals.h"

#include <libudev.h>
#include <poll.h>

namespace {

// libudev owns the attribute text and frees it with the device, hence the copy.
QString sysattr(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

UdevArrivals::~UdevArrivals()
{
    close();
}

bool UdevArrivals::open(QString* error)
{
    close();
    auto fail = [&](const char* what) {
        if (error)
            *error = QString::fromLatin1(what);
        close();
        return false;
    };
    context = udev_new();
    if (!context)
        return fail("udev_new");
    monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor)
        return fail("udev_monitor_new_from_netlink");
    // The filter is installed when receiving is enabled, so it must be added before that step.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") < 0)
        return fail("udev_monitor_filter_add_match_subsystem_devtype");
    if (udev_monitor_enable_receiving(monitor) < 0)
        return fail("udev_monitor_enable_receiving");
    return true;
}

void UdevArrivals::close()
{
    if (monitor)
        udev_monitor_unref(monitor);
    monitor = nullptr;
    if (context)
        udev_unref(context);
    context = nullptr;
}

int UdevArrivals::fd() const
{
    return monitor ? udev_monitor_get_fd(monitor) : -1;
}

QList<UsbArrival> UdevArrivals::takeWaiting()
{
    QList<UsbArrival> batch;
    if (!monitor)
        return batch;
    for (;;) {
        // A zero timeout only asks whether an event is queued, so the loop ends instead of waiting
        // for the next one.
        pollfd p{udev_monitor_get_fd(monitor), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        udev_device* device = udev_monitor_receive_device(monitor);
        if (!device)
            break;
        UsbArrival a;
        const char* action = udev_device_get_action(device);
        a.action = QString::fromLatin1(action ? action : "");
        a.manufacturer = sysattr(device, "manufacturer");
        a.product = sysattr(device, "product");
        a.serial = sysattr(device, "serial");
        const char* path = udev_device_get_syspath(device);
        a.sysPath = QString::fromUtf8(path ? path : "");
        udev_device_unref(device);
        batch.append(a);
    }
    return batch;
}
