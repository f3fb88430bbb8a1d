/*
 * Makes ScanSettings known to Qt's meta-type system under its run-time name.
 */
#include "scansettings.h"

void registerScanSettingsMetaType()
{
    qRegisterMetaType<ScanSettings>("ScanSettings");
}
