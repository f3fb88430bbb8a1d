/*
 * Stamps each message with the time and writes it to one process-wide stream.
 */
#include "debuglog.h"

#include <cstdarg>
#include <ctime>

namespace {
FILE* gLogStream = nullptr;
}

void setDebugLogStream(FILE* stream) { gLogStream = stream; }

void debugLog(const char* format, ...)
{
    FILE* out = gLogStream ? gLogStream : stderr;
    std::fprintf(out, "DEBUG: %ld ", static_cast<long>(std::time(nullptr)));
    va_list ap;
    va_start(ap, format);
    std::vfprintf(out, format, ap);
    va_end(ap);
    std::fputc('\n', out);
    // Flushed per call, so lines survive an abrupt exit.
    std::fflush(out);
}
