#pragma once
// `scanhost find [--log] KIND`: the driver's finders, their records printed one a line.
#include <cstdio>

#include "scanner_record.h"

int findCommand(int argc, char** argv);
void printScannerRecord(FILE* out, const ZELMAR_Scanner& record);
