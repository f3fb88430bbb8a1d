#pragma once
// Darwin-style named notifications carried as D-Bus signals on the session bus. A name
// "a.b.scanner.X" is the signal with interface "a.b.scanner", member "X", path "/".
// Observers are called on the service loop's thread (the "main thread"), which also
// runs the tasks queued with ICDPerformOnMainThread.
#include <functional>
#include <string>

using DarwinNotifyCallback = void (*)(void* observer, const std::string& name);

// Posts a notification; 0 when it went out, else a negative code (no bus, bad name).
int DarwinNotifyPost(const std::string& name);
// Registers an observer for one name; 0 when the bus took the match rule. The
// registration is kept even without a bus.
int DarwinNotifyAddObserver(void* observer, const std::string& name, DarwinNotifyCallback callback);
void DarwinNotifyRemoveObserver(void* observer, const std::string& name);
// Whether a name can be carried (a valid interface and member).
bool DarwinNotifyNameIsValid(const std::string& name);

// The main-thread queue.
void ICDPerformOnMainThread(std::function<void()> task);
// Reads the bus (waiting up to timeoutMs when nothing is queued), calls observers,
// then runs the queued tasks. Returns the number of tasks run and observers called.
int ICDRunMainThreadOnce(int timeoutMs);
// The bus connection's descriptor for a poll loop, -1 without a bus.
int DarwinNotifyBusFd();
// Drops the bus connection (tests; the next call connects again).
void DarwinNotifyReset();
