/*
 * Writes printf-style messages at three levels and drops a message whose level has no stream. The
 * public loggers hand their arguments as a va_list to writeEntry, which adds level, file and line
 * and flushes. The streams are plain globals without a lock, so set them before other threads log.
 */
#include "driver_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>

namespace {

FILE* gError = nullptr;
FILE* gWarn = nullptr;
FILE* gInfo = nullptr;
bool gConsole = false;  // nothing sets it; a level without a stream would then fall back

void writeEntry(FILE*& stream, FILE* fallback, const char* tag, const char* file, int line, const char* format,
                va_list ap) {
    if (!stream) {
        if (gConsole) stream = fallback;
        return;
    }
    std::fprintf(stream, "%s: File[ %s ], at Line[ %-5d ] : ", tag, file ? file : "", line);
    std::vfprintf(stream, format, ap);
    std::fflush(stream);
}

}  // namespace

void log_set_streams(FILE* errorStream, FILE* warningStream, FILE* infoStream) {
    // The warning stream changes only together with the error stream.
    if (errorStream) {
        gError = errorStream;
        gWarn = warningStream;
    }
    if (infoStream) gInfo = infoStream;
}

void log_info(const char* file, int line, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    writeEntry(gInfo, stdout, "INFO", file, line, format, ap);
    va_end(ap);
}

void log_warn(const char* file, int line, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    writeEntry(gWarn, stderr, "WARN", file, line, format, ap);
    va_end(ap);
}

void log_error(const char* file, int line, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    writeEntry(gError, stderr, "ERR ", file, line, format, ap);
    va_end(ap);
}

bool driver_log_enabled() { return gInfo || gWarn || gError; }

FILE* driver_log_open(const char* path) {
    struct stat st;
    if (!path || ::lstat(path, &st) != 0) return nullptr;
    const int fd = ::open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    // The checks run on the open descriptor, so they hold for the very file to be written, even if
    // the path changed after lstat. Truncation comes last, so a file that fails a check keeps its
    // content.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "w+");
    if (!f) ::close(fd);
    return f;
}
