#pragma once
// The driver's diagnostic log: three printf-style levels, silent unless a stream is set.
#include <cstdio>

void log_set_streams(FILE* errorStream, FILE* warningStream, FILE* infoStream);
void log_info(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void log_warn(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void log_error(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The file that switches the log on when it exists at start-up.
constexpr const char* kDriverLogPath = "/tmp/zelmar_ica";
// Opens `path` for the log when it is a regular file of the user's own: never follows a
// link and never creates it; empties it. Null otherwise.
FILE* driver_log_open(const char* path);
// Whether any level has a stream (for the tests).
bool driver_log_enabled();

#define LOG_INFO(...) log_info(__FILE__, __LINE__, __VA_ARGS__)
#define LOG_WARN(...) log_warn(__FILE__, __LINE__, __VA_ARGS__)
#define LOG_ERROR(...) log_error(__FILE__, __LINE__, __VA_ARGS__)
