#pragma once
// Starts a program from an argument list (no shell in between), in a session
// of its own with standard input from /dev/null, and reads its standard output
// and error (merged) line by line until it ends.
#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

struct ProcessRun {
    QStringList argv;
    std::optional<QStringList> env;               // "NAME=value" items; the caller's when unset
    int timeoutMs = -1;                           // -1: wait for its end however long it takes
    std::function<void(const QByteArray&)> onLine;  // each output line, without its line feed
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;  // killed (with its session) at the time-out
    int exitCode = -1;      // exit status; 128 + signal when a signal ended it; -1 when not started
};

ProcessResult runProcess(const ProcessRun& run);
