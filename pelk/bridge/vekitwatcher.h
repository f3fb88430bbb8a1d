#pragma once
// One printer's status thread: polls like its base and reports every poll.
#include "bridge/bridgedeps.h"

class VeKitWatcher : public CurrentStatusReader {
    Q_OBJECT
public:
    // The flag is ignored: the base never reads CUPS at construction.
    explicit VeKitWatcher(QObject* parent = nullptr, bool readNow = false);
    ~VeKitWatcher() override;

    // The queue this watcher was made for, as CUPS listed it then.
    Printer_struct watched;

protected:
    void watcher_job() override;

signals:
    void update_status(VeKitWatcher* object, PrinterInfo_struct info);
};
