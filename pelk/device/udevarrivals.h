#pragma once
// USB device arrivals from udev: a monitor on udev's netlink group, filtered to
// whole USB devices (no interfaces). Used on one thread only.
#include <QList>
#include <QString>

struct udev;
struct udev_monitor;

struct UsbArrival {
    QString action;        // "add", "remove", "bind", ...
    QString manufacturer;  // sysfs attributes; empty when missing
    QString product;
    QString serial;
    QString sysPath;
};

class UdevArrivals {
public:
    UdevArrivals() = default;
    ~UdevArrivals();
    UdevArrivals(const UdevArrivals&) = delete;
    UdevArrivals& operator=(const UdevArrivals&) = delete;

    // Creates the monitor and starts receiving; false with the step that failed.
    bool open(QString* error = nullptr);
    void close();
    // Readable when events wait; -1 before open.
    int fd() const;
    // Every event waiting now, in order (one batch).
    QList<UsbArrival> takeWaiting();

private:
    struct udev* context = nullptr;
    struct udev_monitor* monitor = nullptr;
};
