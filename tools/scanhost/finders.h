#pragma once
// scanhost --finder NAME: runs one of the driver's finders and prints one line per record
// (tab-separated key=value fields), then a count line.
#include <cstdio>

#include "scanner_record.h"

void printFinderRecord(FILE* out, const char* finder, const ZELMAR_Scanner& record);
// The finder's exit code, or -1 when no finder has that name.
int runFinder(const char* name, FILE* out);
// The finders' names, for the usage text ("dnssd|usb|...").
const char* finderNames();
