/*
 * Runs the base reader's poll, then emits a copy of the printer's info unless an abort was asked
 * for.
 */
#include "vekitwatcher.h"

VeKitWatcher::VeKitWatcher(QObject* parent, bool) : CurrentStatusReader(parent, false) {}

VeKitWatcher::~VeKitWatcher()
{
    stopAndWait();
}

void VeKitWatcher::watcher_job()
{
    CurrentStatusReader::watcher_job();
    if (shouldAbort())
        return;
    PrinterInfo_struct copy;
    get_currentprinter_info(copy);
    emit update_status(this, copy);
}
