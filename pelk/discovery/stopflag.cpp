/*
 * Defines the process-wide atomic stop flag, which starts out false.
 */
#include "discovery/snmp.h"

std::atomic<bool> gStopFlag{false};
