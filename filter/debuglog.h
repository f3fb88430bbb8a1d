#pragma once
// The filter's trace: one "DEBUG: <seconds> <text>" line per call on standard
// error, which CUPS files in its debug log.
#include <cstdio>

void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where debugLog writes (standard error unless a test captures it).
void setDebugLogStream(FILE* stream);
